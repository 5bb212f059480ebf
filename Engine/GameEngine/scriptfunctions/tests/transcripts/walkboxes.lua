-- scripttest: --frames 6
-- The walk-box functions on a strip of eight triangles: which triangles a
-- script disables and enables, positions snapped onto the strip, a moved
-- vertex, and walk boxes that do not load.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function vec(v)
  if type(v) ~= "table" then return tostring(v) end
  return string.format("(%.3f %.3f %.3f)", v.x, v.y, v.z)
end
-- One mark per triangle, tested at its centroid: 1 enabled, 0 not.
local function triangles(boxes)
  local marks = {}
  for i = 0, 3 do
    local low = WalkBoxesValidatePosition(boxes, {x = 2 * i + 4 / 3, y = 0, z = 2 / 3})
    local high = WalkBoxesValidatePosition(boxes, {x = 2 * i + 2 / 3, y = 0, z = 4 / 3})
    marks[#marks + 1] = (low and "1" or "0") .. (high and "1" or "0")
  end
  return table.concat(marks, " ")
end

SceneOpen("room", "Opened")
function Opened() show("room open") end
Yield()
-- The scene takes the walk boxes up in the next frame.
SceneSetWalkBoxes("room", "room.wbox")
Yield()

show("all enabled:", triangles("room.wbox"))
WalkBoxesDisableTri("room.wbox", 8)
WalkBoxesDisableTri("room.wbox", -1)
show("indices 8 and -1 change nothing:", triangles("room.wbox"))
WalkBoxesDisableTri("room.wbox", 0)
WalkBoxesDisableTri("room.wbox", 3, true)
show("0 and 3 disabled:", triangles("room.wbox"))
WalkBoxesDisableTri("room.wbox", 3, false)
show("3 enabled again:", triangles("room.wbox"))
WalkBoxesEnableAll("room.wbox")
show("enable all:", triangles("room.wbox"))

WalkBoxesDisableAreaAroundAgent("room.wbox", "crate", 0.5)
show("around the crate, 0.5 wider:", triangles("room.wbox"))
WalkBoxesEnableAreaAroundAgent("room.wbox", "crate")
show("enabled under the crate's own box:", triangles("room.wbox"))
WalkBoxesEnableAll("room.wbox")
WalkBoxesDisableAreaAroundAgent("room.wbox", "crate", {x = 0, y = 0, z = 0.7})
show("0.7 wider across the strip only:", triangles("room.wbox"))
WalkBoxesDisableAreaAroundAgent("room.wbox", "crate")
show("the crate's own box:", triangles("room.wbox"))
WalkBoxesEnableAll("room.wbox")
WalkBoxesDisableAreaAroundAgent("room.wbox", "rug", 5)
WalkBoxesDisableAreaAroundAgent("room.wbox", "nobody", 5)
WalkBoxesDisableAreaAroundAgent("room.wbox")
show("no box, no agent:", triangles("room.wbox"))

show("above the strip:", vec(WalkBoxesPosOnWalkBoxes({x = 1.5, y = 3, z = 0.5}, 0)))
show("beside the strip, radius 0.5:", vec(WalkBoxesPosOnWalkBoxes({x = 3, y = 0, z = 5}, 0.5)))
show("given walk boxes:", vec(WalkBoxesPosOnWalkBoxes({x = 7, y = -2, z = 1}, 0, "room.wbox")))
show("height window 1 from 0.5 up:", vec(WalkBoxesPosOnWalkBoxes({x = 7, y = 0.5, z = 1}, 0, "room.wbox", 1)))
show("height window 1 from 3 up:", vec(WalkBoxesPosOnWalkBoxes({x = 7, y = 3, z = 1}, 0, "room.wbox", 1)))
show("one argument:", vec(WalkBoxesPosOnWalkBoxes({x = 1.5, y = 3, z = 0.5})))

show("beyond the strip:", WalkBoxesValidatePosition("room.wbox", {x = 9, y = 0, z = 0.2}))
WalkBoxesSetVertexPos("room.wbox", 10, {x = 10, y = 0, z = 0})
show("index 10 changes nothing:", WalkBoxesValidatePosition("room.wbox", {x = 9, y = 0, z = 0.2}))
WalkBoxesSetVertexPos("room.wbox", 8, {x = 10, y = 0, z = 0})
show("corner 8 moved out:", WalkBoxesValidatePosition("room.wbox", {x = 9, y = 0, z = 0.2}))

show("missing walk boxes:", WalkBoxesValidatePosition("missing.wbox", {x = 1, y = 0, z = 1}),
     vec(WalkBoxesPosOnWalkBoxes({x = 1, y = 3, z = 1}, 0, "missing.wbox")))
WalkBoxesEnableAll("missing.wbox")
WalkBoxesDisableTri("missing.wbox", 0)
show("click on missing walk boxes:", WalkBoxesGetClickPos("missing.wbox"))
show("click without a camera:", WalkBoxesGetClickPos())
EngineQuit()
