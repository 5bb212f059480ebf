-- An error in the script's first run ends the test at once, with its text.
print("before the error")
local missing = nil
missing.field = 1
print("never printed")
