-- The start a restored save runs: the yard again, with the hero placed by
-- the save's agent record and the runtime set refilled.
print("restored: loaded = " .. tostring(loaded))
function Reopened()
  SceneCaptureAgentInfo("yard", "hero", 1)
  local p = SceneGetAgentSceneProps("yard", "hero")["Scene: Start Position"]
  print(string.format("restored: the hero is at (%.2f %.2f %.2f)", p.x, p.y, p.z))
  print("restored: the hero's gold " .. tostring(SaveLoadGetRuntimeProperties('"hero:yard.scene" Runtime Properties')["Gold"]))
  print("clearing keeps its arguments: " .. tostring(SaveLoadClearRuntimeProperties("x")))
  print("restored: the hero's gold once cleared " .. tostring(SaveLoadGetRuntimeProperties('"hero:yard.scene" Runtime Properties')["Gold"]))
  EngineQuit()
end
SceneOpen("yard", "Reopened")
