-- LoadScript queues a script for the next script update, which builds a new
-- Lua state and runs it; only the last name queued counts. This thread runs
-- on until it yields and ends with the old state.
OldGlobal = true
LoadScript("first.lua")
LoadScript("second.lua")
print("still running after LoadScript")
coroutine.yield()
print("never printed: the old state is gone")
