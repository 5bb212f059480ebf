-- scripttest: --frames 10
-- Camera agents of a scene file: the pushed one is the scene's camera from
-- the start, and the selectables a camera sees are those in its frustum.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
-- The record name of an agent table, found through its scene set.
local function nameOf(agent)
  for _, name in ipairs({"wide", "close", "vase", "chest"}) do
    if SceneGetAgentSceneProps("set", agent) == SceneGetAgentSceneProps("set", name) then return name end
  end
  return "?"
end
local function namesOf(agents)
  local list = {}
  for i, agent in ipairs(agents) do list[i] = nameOf(agent) end
  table.sort(list)
  return unpack(list)
end

SceneOpen("set", "Opened")
function Opened() show("set open") end
Yield()

-- The record's "Camera Push" put its camera on top at start-up.
show("camera:", nameOf(SceneGetCamera("set")))
show("selectable:", namesOf(SceneGetSelectableAgents("set")))
-- The chest is behind both cameras; a camera that is no camera sees nothing.
show("seen by close:", namesOf(SceneGetSelectableAgentsInCamera("set", "close")))
show("seen by wide:", namesOf(SceneGetSelectableAgentsInCamera("set", "wide")))
show("seen by the vase:", #SceneGetSelectableAgentsInCamera("set", "vase"))
EngineQuit()
