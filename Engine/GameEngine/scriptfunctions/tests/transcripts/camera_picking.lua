-- scripttest: --frames 10
-- Cameras chosen by scripts: pushing and popping change the scene's camera,
-- and picking at a screen position finds the agent that camera sees there.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
-- The record name of an agent table (or nil), found through its scene set.
local function nameOf(agent)
  if agent == nil then return "nil" end
  for _, name in ipairs({"front", "side", "vase", "chest", "lamp"}) do
    if SceneGetAgentSceneProps("set", agent) == SceneGetAgentSceneProps("set", name) then return name end
  end
  return "?"
end
local centre = {x = 0.5, y = 0.5}
local function picks(label)
  show(label, "camera:", nameOf(SceneGetCamera("set")),
       "centre:", nameOf(AgentAtScreenPos(centre)),
       "corner:", nameOf(AgentAtScreenPos({x = 0, y = 0})))
end

SceneOpen("set", "Opened")
function Opened() show("set open") end
Yield()

picks("start")
-- The lamp in front of the vase counts only when every selectable does.
show("any selectable:", nameOf(AgentAtScreenPos(centre, false)))
show("in set:", nameOf(AgentAtScreenPos(centre, true, "set")))

CameraPush("side")
picks("side pushed")
CameraPop("side")
picks("side popped")
CameraPop("front")
show("all popped, camera:", nameOf(SceneGetCamera("set")), "centre:", nameOf(AgentAtScreenPos(centre)))
CameraPush("front")
picks("front pushed")

-- The vase straight ahead of the front camera is at the screen's centre.
local p = CameraGetScreenPosFromWorldPos("front", {x = 0, y = 0, z = 10})
show("vase on screen:", p.x, p.y, p.z)
local function xyz(v) if v == nil then return "nil" end return v.x .. " " .. v.y .. " " .. v.z end
show("vase at:", xyz(AgentGetScreenPos("vase")), "box at:", xyz(AgentGetSelectionScreenPos("vase")))
show("on screen:", AgentIsOnScreen("vase"), AgentIsOnScreen("chest"), AgentIsOnScreen("front"))
show("corners:", xyz(AgentGetCorner("vase", 0)), "/", xyz(AgentGetCorner("vase", 7)), "/",
     xyz(AgentGetCorner("front", 3)))
show("centre:", xyz(AgentGetSelectionCenter("vase", true)), "/", xyz(AgentGetSelectionCenter("vase", true, 1)))
show("collide:", AgentCollide("vase", "lamp"), AgentCollide("vase", "vase"), AgentContaining("vase", "front"))
show("pixel scale grows with depth:", AgentGetPixelScale("vase") > AgentGetPixelScale("lamp"))
show("fov:", CameraGetFOV("front"))
CameraSetFOV("front", 30)
show("fov:", CameraGetFOV("front"))
-- A view too narrow for any screen position is refused: the camera keeps 30.
CameraSetFOV("front", 1e-30)
show("fov:", CameraGetFOV("front"))
CameraActivate("vase")
show("settled:", CameraGetSettled("front"))
EngineQuit()
