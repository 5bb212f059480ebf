-- scripttest: --frames 10 --engine-channels
-- A scene's agent records from scripts: listing, adding, placing and
-- deleting them; a scene without an agent of its own name.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function sorted(...)
  local list = {...}
  table.sort(list)
  return unpack(list)
end

SceneOpen("yard", "Opened")
function Opened() show("yard open") end
Yield()

show("names:", unpack(SceneGetAgentNames("yard")))
show("live agents:", #SceneGetAgents("yard"))
show("crate parents:", sorted(SceneGetAgentScenePropNames("yard", "crate")))
show("barrel parents:", select('#', SceneGetAgentScenePropNames("yard", "barrel")))
show("nobody's parents:", SceneGetAgentScenePropNames("yard", "nobody"))
show("crate set:", type(SceneGetAgentSceneProps("yard", "crate")), "nobody's set:", SceneGetAgentSceneProps("yard", "nobody"))
-- An agent's table names its record; the handle of a resource that is no
-- agent is the wrong type.
show("crate set by its agent:", SceneGetAgentSceneProps("yard", SceneGetAgents("yard")[2]) == SceneGetAgentSceneProps("yard", "crate"))
show("a scene's handle:", SceneGetAgentScenePropNames("yard", SceneFind("yard")))

-- A new record is made at once; its agent waits for the next opening.
SceneAddAgent("yard", "Anchor", "crate")
SceneAddAgent("yard", "ANCHOR", "extra")
SceneAddAgent("yard", "ghost", "missing.prop")
show("names:", unpack(SceneGetAgentNames("yard")))
show("anchor parents:", SceneGetAgentScenePropNames("yard", "anchor"))
show("live agents:", #SceneGetAgents("yard"))

SceneSetAgentStartPosition("yard", "anchor", 1, 2, 3)
SceneSetAgentStartQuaternion("yard", "anchor", 0, 0, 0, 2)
SceneCaptureAgentInfo("yard", "crate", 2)
SceneRestoreAllAgents("yard")

-- Deleting a record without an agent leaves the others; with an agent, the
-- agent goes too.
SceneDeleteAgent("yard", "anchor")
SceneDeleteAgent("yard", "nobody")
show("after deleting anchor:", unpack(SceneGetAgentNames("yard")))
SceneDeleteAgent("yard", "Barrel")
show("after deleting barrel:", unpack(SceneGetAgentNames("yard")))
show("live agents:", #SceneGetAgents("yard"))

show("scene agent:", type(SceneGetSceneAgent("yard")))
show("bare scene agent:", SceneGetSceneAgent("bare"))
show("no scene:", SceneGetAgentNames("nowhere"), #SceneGetAgents(nil), SceneGetSceneAgent("nowhere"))
EngineQuit()
