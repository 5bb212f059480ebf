-- An error after a resume ends the test, naming where it happened.
print("first run")
coroutine.yield()
print("second run")
local missing = nil
print(missing.field)
