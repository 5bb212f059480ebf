-- scripttest: --frames 100000
-- Saves over one save every frame, each time naming another script for the
-- restore, until the test kills the run.
local n = 0
while true do
  n = n + 1
  ScriptManagerSetCurrentScriptName("loop" .. n .. ".lua")
  SaveGame("loop", false)
  if n == 1 then print("save loop: first save written") end
  Yield()
end
