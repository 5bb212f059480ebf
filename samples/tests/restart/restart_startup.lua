-- Run by the start-up itself (the preference "Project Script"), before the
-- start-up clears the reset code.
print("Restart fixture: the start-up sees reset code " .. GetResetCode() .. ".")
