-- scripttest: --frames 400
-- The speed scale of walks on the room's strip of walk boxes: a scale set
-- before the first walk is kept for it; 0 is ignored; a negative scale or
-- one that is no finite number is refused with one line and changes
-- nothing, before a walk or during one, and every walk ends.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

SceneOpen("room", "Opened")
function Opened() end
Yield()
SceneSetWalkBoxes("room", "room.wbox")
Yield()

show("before any walk:", PathAgentIsPathing("hero"), PathAgentGetSpeedScale("hero"))
PathAgentSetSpeedScale("hero", 2)
show("set before the first walk:", PathAgentGetSpeedScale("hero"))
for _, bad in ipairs({-1, -0.5, 0 / 0, 1 / 0, -1 / 0, 1e300}) do
  PathAgentSetSpeedScale("hero", bad)
end
PathAgentSetSpeedScale("hero", 0)
show("after the refused ones and 0:", PathAgentGetSpeedScale("hero"))

local start = GetFrameNumber()
PathAgentToAndWait("hero", {x = 7, y = 0, z = 1})
show("six units at scale 2 walked in", GetFrameNumber() - start, "frames")

print("-- refused during a walk: it goes on and ends")
PathAgentSetSpeedScale("hero", 1)
local walk = PathAgentTo("hero", {x = 1, y = 0, z = 1})
Yield()
PathAgentSetSpeedScale("hero", -3)
PathAgentSetSpeedScale("hero", 0 / 0)
show("still walking at", PathAgentGetSpeedScale("hero"), PathAgentIsPathing("hero"))
start = GetFrameNumber()
ControllerWait(walk)
show("arrived", GetFrameNumber() - start, "frames later:", PathAgentIsPathing("hero"),
     string.format("%.3f", PathAgentGetPathDistanceRemaining("hero")))
show("nobody:", PathAgentGetSpeedScale("nobody"))
PathAgentSetSpeedScale("nobody", -1)
EngineQuit()
