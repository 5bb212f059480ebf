-- A time scale of 0 or below leaves the scale as it was: frames of no time
-- would skip every script update, and no script could ever raise it again.
SetTimeScale(2)
coroutine.yield()
print("scale 2: " .. GetFrameTime())
SetTimeScale(0)
coroutine.yield()
print("after 0: " .. GetFrameTime())
SetTimeScale(-1)
coroutine.yield()
print("after -1: " .. GetFrameTime())
EngineQuit()
