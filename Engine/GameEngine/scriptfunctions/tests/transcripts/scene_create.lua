-- scripttest: --frames 5
-- SceneCreate writes a scene file holding the scene's own agent; the file
-- opens as a scene. Without the agent properties nothing is written.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

show("default set missing:", SceneCreate("nomodule.scene"))
show("named set missing:", SceneCreate("sub\\nothing.scene", "missing.prop"))
show("climbing out:", SceneCreate("../outside.scene", "prefs.prop"))
show("created:", SceneCreate("town.scene", "prefs.prop"))
show("created hidden:", SceneCreate("hall.scene", "prefs", true))

-- A name loads the scene resource, so a scene that is not open is found.
show("town hidden:", SceneIsHidden("town"), "active:", SceneIsActive("town"))
show("hall hidden:", SceneIsHidden("hall"), "active:", SceneIsActive("hall"))
show("nomodule found:", SceneFind("nomodule"))

function town() print("town() runs") end
SceneOpen("town")
Yield()
show("town active:", SceneIsActive("town"), "agent:", SceneGetSceneAgent("town"))
show("names:", unpack(SceneGetAgentNames("town")))
EngineQuit()
