print("second.lua runs in a new state; loaded is " .. tostring(loaded))
print("the old script's globals are gone: " .. tostring(LoadScript ~= nil and OldGlobal == nil))
EngineQuit()
