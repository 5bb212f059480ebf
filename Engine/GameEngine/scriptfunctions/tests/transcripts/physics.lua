-- scripttest: --frames 400 --engine-channels
-- The physics functions: movements that end by time or when the agent comes
-- to rest (the mode word in any case), bounces with the default factor and a
-- given one, stops with and without the callbacks, the callbacks in the
-- order they were registered, and the position of an agent that is not
-- moving.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function vec(v)
  if type(v) ~= "table" then return tostring(v) end
  return string.format("(%.2f %.2f %.2f)", v.x, v.y, v.z)
end
local function frames(n) for i = 1, n do Yield() end end

SceneOpen("yard", "Opened")
function Opened() show("yard open") end
Yield()

function FirstDone(name) show("first:", name, vec(PhysicsGetMovingAgentPos(name))) end
function SecondDone(name) show("second:", name) end
PhysicsSetDoneMovingCallback("FirstDone")
PhysicsSetDoneMovingCallback("SecondDone")

-- Half a second at 30 frames a second.
PhysicsMoveAgentToByTime("hero", {x = 0, y = 0, z = 1}, 0.5, true, false)
show("started to z = 1")
frames(14)
show("after 13 frames:", vec(PhysicsGetMovingAgentPos("hero")))
frames(2)

PhysicsMoveAgentToByTime("hero", {x = 0, y = 0, z = 1}, 1, true, false)
show("already there: nothing started")
show("not moving:", vec(PhysicsGetMovingAgentPos("hero")))
show("nobody:", vec(PhysicsGetMovingAgentPos("nobody")))

PhysicsMoveAgent("crate", {x = 1, y = 0, z = 0}, {x = 0, y = 0, z = 0}, false, "TiMe", 0.2)
frames(8)
show("time mode in any case")
PhysicsMoveAgent("crate", {x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 0}, true, "Stopped")
frames(3)
show("at rest at once")

-- Dropped from 4.9 to reach the ground at x = 1 a second later; moving
-- sideways, it does not come to rest.
PhysicsMoveAgentThroughByTime("ball", {x = 1, y = 0, z = 0}, 1, true, true, "stopped", 0, true)
local highest = 0
frames(31)
for i = 1, 30 do
  Yield()
  highest = math.max(highest, PhysicsGetMovingAgentPos("ball").y)
end
show("default factor, the bounce reaches", string.format("%.1f", highest))
PhysicsStopMovingAgent("ball")
show("stopped without callbacks")
-- Back up at once (a time of 0), then dropped with the factor 1.
PhysicsMoveAgentToByTime("ball", {x = 0, y = 4.9, z = 0}, 0, true, false)
Yield()
PhysicsMoveAgent("ball", {x = 1, y = 0, z = 0}, {x = 0, y = -9.8, z = 0}, true, "stopped", 0, true, 1)
frames(31)
highest = 0
for i = 1, 31 do
  Yield()
  highest = math.max(highest, PhysicsGetMovingAgentPos("ball").y)
end
show("factor 1, as high as it fell from:", string.format("%.1f", highest))
PhysicsMoveAgent("ball", {x = 0, y = 1, z = 0}, {x = 0, y = 0, z = 0}, true, "stopped")
PhysicsStopMovingAgent("ball", true)

PhysicsMoveAgent("hero", {x = 1, y = 0, z = 0}, {x = 0, y = 0, z = 0}, true, "stopped")
PhysicsMoveAgent("crate", {x = 1, y = 0, z = 0}, {x = 0, y = 0, z = 0}, true, "stopped")
PhysicsStopAllMovingAgents()
show("all stopped silently")
PhysicsMoveAgent("hero", {x = 1, y = 0, z = 0}, {x = 0, y = 0, z = 0}, true, "stopped")
PhysicsMoveAgent("crate", {x = 1, y = 0, z = 0}, {x = 0, y = 0, z = 0}, true, "stopped")
PhysicsStopAllMovingAgents(true)

PhysicsSetDoneMovingCallback("NotAFunction")
PhysicsMoveAgentToBySpeed("hero", {x = 5, y = 0, z = 0}, 0, true, false)
PhysicsMoveAgentToByTime("hero", {x = 5, y = 0, z = 0}, 0 / 0, true, false)
PhysicsMoveAgentToByTime("hero", {x = 5, y = 0, z = 0}, 0, true, false)
show("at once:", vec(PhysicsGetMovingAgentPos("hero")))
Yield()
EngineQuit()
