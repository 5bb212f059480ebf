-- A restart request ends the run after the frame: the engine would start
-- again with its boot script, which a test cannot follow.
print("asking for a restart")
ResetSystemHardware()
coroutine.yield()
print("the frame went on")
coroutine.yield()
print("never printed")
