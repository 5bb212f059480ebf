-- scripttest: --frames 5 --engine-channels
-- SceneCreate writes a scene file holding the scene's own agent, and the
-- file opens as a scene. Without the agent properties, or with a name that
-- climbs out of the game's folders, it writes nothing and answers false.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

show("default set missing:", SceneCreate("nomodule.scene"))
show("named set missing:", SceneCreate("sub\\nothing.scene", "missing.prop"))
show("climbing out:", SceneCreate("../outside.scene", "agent_props.prop"))
show("climbing out:", SceneCreate("a\\..\\..\\outside.scene", "agent_props.prop", true))
show("nothing written:", SceneFind("outside"))

show("created:", SceneCreate("town.scene", "agent_props.prop"))
show("created hidden:", SceneCreate("hall.scene", "agent_props", true))
-- A name loads the scene resource, so a scene that is not open is found.
show("town hidden:", SceneIsHidden("town"), "active:", SceneIsActive("town"))
show("hall hidden:", SceneIsHidden("hall"), "active:", SceneIsActive("hall"))
show("hall records:", unpack(SceneGetAgentNames("hall")))

function town() show("town() runs") end
SceneOpen("town")
Yield()
show("town active:", SceneIsActive("town"), "scene agent:", type(SceneGetSceneAgent("town")))
show("its parents:", SceneGetAgentScenePropNames("town", "town.scene"))
EngineQuit()
