-- scripttest: --frames 100000
-- Saves over one save every frame, each time with another count in a runtime
-- set, until the test kills the run.
local state = SaveLoadGetRuntimeProperties("loop.prop")
local n = 0
while true do
  n = n + 1
  state["Count"] = n
  SaveGame("loop", false)
  if n == 1 then print("save loop: first save written") end
  Yield()
end
