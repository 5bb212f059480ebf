-- Boots twice in one process: the first run asks for a hardware reset, the
-- run after the restart ends the game. A reset user bit tells the two apart,
-- as the engine's flag word outlives a restart while the Lua state does not.
local stat = io.open("/proc/self/stat")
local pid = stat:read("*n")
stat:close()
if GetResetUserBit(0) then
    print("Restart fixture: second boot in process " .. pid .. ", reset code " .. GetResetCode() .. ".")
    EngineQuit()
else
    SetResetUserBit(0, true)
    print("Restart fixture: first boot in process " .. pid .. ", reset code " .. GetResetCode() .. ".")
    ResetSystemHardware()
end
