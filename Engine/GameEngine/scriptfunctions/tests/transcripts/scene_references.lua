-- scripttest: --frames 6 --engine-channels
-- Referenced scenes by index, and the scene functions that act at once on
-- an open scene.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

SceneOpen("street", "Opened")
function Opened() show("street open") end
Yield()

SceneAddReference("street", "props")
SceneAddReference("street", SceneFind("lights"))
SceneAddReference("street", "missing")
show("borrowed agents:", unpack(SceneGetAgentNames("street")))
for _, index in ipairs({0, 1, 2, -1}) do
  show("reference", index, type(SceneGetReferencedScene("street", index)))
end
show("default index:", SceneGetReferencedScene("street") == SceneGetReferencedScene("street", 0))
show("a scene object, not its handle:", SceneGetReferencedScene("street", 1) == SceneFind("lights"))

ScenePrepareToRender("street")
ScenePrepareToRender("closed")
SceneAddOnCameraChangeCallback("street", "OnCamera")
show("camera:", SceneGetCamera("street"))
SceneSetWalkBoxes("street", "street.wbox")
SceneHide("street", true)
show("hidden:", SceneIsHidden("street"), "active:", SceneIsActive("street"), "bottom:", SceneGetBottomScene())
SceneHide("street", false)
show("shown:", SceneIsHidden("street"), "bottom is street:", SceneGetBottomScene() == SceneFind("street"))
EngineQuit()
