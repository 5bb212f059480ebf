-- Loaded by hostile_scripts.lua through LoadScript: it leaves the globals
-- table raising on every missing name, which the engine's own lookups after
-- the load (OnSetupAgent, kvSetErrorOnGlobalCreation) meet at once.
print("hostile: done")
EngineQuit()
setmetatable(_G, { __index = function(_, name) local missing = nil return missing[name] end })
