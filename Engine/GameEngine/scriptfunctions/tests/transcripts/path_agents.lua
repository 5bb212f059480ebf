-- scripttest: --frames 200
-- The path-agent functions on a strip of walk boxes 8 long: a request that
-- fails, a walk with its samples and distance, blocked triangles on the path
-- and under its destination, the speed scale, a walk waited for, a stop,
-- the use position and missing agents.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function vec(v)
  if type(v) ~= "table" then return tostring(v) end
  return string.format("(%.3f %.3f %.3f)", v.x, v.y, v.z)
end

SceneOpen("room", "Opened")
function Opened() show("room open") end
Yield()
SceneSetWalkBoxes("room", "room.wbox")
Yield()

show("never pathed:", PathAgentIsPathing("hero"), PathAgentGetSpeedScale("hero"))
show("no path:", PathAgentGetPathDistanceRemaining("hero"), vec(PathAgentSamplePath("hero", 1)),
     PathAgentDoesPathReachDestination("hero"), PathAgentIsBlocked("hero"))
PathAgentSetSpeedScale("hero", 0)
show("a scale of 0 is ignored:", PathAgentGetSpeedScale("hero"))
PathAgentSetSpeedScale("hero", 0.5)
show("scale:", PathAgentGetSpeedScale("hero"))
PathAgentSetSpeedScale("hero", 1)
show("to where it stands:", PathAgentTo("hero", {x = 1, y = 0, z = 1}))

local walk = PathAgentTo("hero", {x = 7.5, y = 0, z = 0.5})
show("walking:", walk ~= nil, PathAgentIsPathing("hero"))
show("remaining:", string.format("%.3f", PathAgentGetPathDistanceRemaining("hero")))
show("reaches:", PathAgentDoesPathReachDestination("hero"))
show("at 0, 2 and 99:", vec(PathAgentSamplePath("hero", 0)), vec(PathAgentSamplePath("hero", 2)),
     vec(PathAgentSamplePath("hero", 99)))
show("blocked:", PathAgentIsBlocked("hero"))
WalkBoxesDisableTri("room.wbox", 3)
show("a triangle on the way disabled:", PathAgentIsBlocked("hero"))
WalkBoxesEnableAll("room.wbox")
WalkBoxesDisableTri("room.wbox", 6)
show("the destination's triangle disabled:", PathAgentIsBlocked("hero"))
WalkBoxesEnableAll("room.wbox")
show("enabled again:", PathAgentIsBlocked("hero"))
PathAgentStop("hero")
show("stopped:", PathAgentIsPathing("hero"), PathAgentGetPathDistanceRemaining("hero"))

show("stopped, nothing reached:", PathAgentDoesPathReachDestination("hero"))
PathAgentTo("hero", {x = 3, y = 0, z = 5})
show("beside the strip reaches:", PathAgentDoesPathReachDestination("hero"))
PathAgentToAndWait("hero", {x = 2, y = 0, z = 1})
show("arrived:", PathAgentIsPathing("hero"))
PathAgentWait("hero")
show("nothing to wait for")

show("use position of the crate:", vec(PathAgentGetUsePosition("hero", "crate")))
PathAgentSetMaxPathLength("hero", 3)
show("walk boxes:", type(PathAgentGetWalkBoxes("hero")))
show("nobody:", PathAgentTo("nobody", {x = 1, y = 0, z = 1}), PathAgentIsPathing("nobody"),
     PathAgentGetSpeedScale("nobody"), vec(PathAgentSamplePath("nobody", 1)),
     vec(PathAgentGetUsePosition("nobody", "crate")), PathAgentGetWalkBoxes("nobody"))
PathAgentToAndWait("nobody", {x = 1, y = 0, z = 1})
PathAgentFacePos("hero", {x = 1, y = 5, z = -3})
PathAgentFaceAgent("hero", "crate")
PathAgentMatchAgent("hero", "crate")
PathAgentFaceCamera("hero")
show("done")
EngineQuit()
