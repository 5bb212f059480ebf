-- scripttest: --frames 20
-- Numbers a script function stores: one that is not finite, or outside the
-- range of what it sets, is refused with one line and nothing changes. Each
-- setter is given NaN, both infinities, 1e30 in size and the values its own
-- range leaves out; the value read back after each call is the one before.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function vec(v)
  return string.format("(%g %g %g)", v.x, v.y, v.z)
end

SceneOpen("yard", "Opened")
function Opened() end
Yield()

local huge = { {"nan", 0 / 0}, {"inf", 1 / 0}, {"-inf", -1 / 0}, {"1e30", 1e30}, {"-1e30", -1e30} }
-- Calls set(value) for each bad value, then shows what get() reads.
local function each(label, set, get, others)
  for _, v in ipairs(huge) do
    set(v[2])
    show(label, v[1], "->", get())
  end
  for _, v in ipairs(others or {}) do
    set(v)
    show(label, v, "->", get())
  end
end

local c = ChorePlay("duo")
ControllerSetLength(c, 2)
ControllerSetContribution(c, 0.5)
ControllerSetPriority(c, 7)
ControllerSetTime(c, 0.25)
show("controller:", ControllerGetLength(c), ControllerGetContribution(c), ControllerGetPriority(c), ControllerGetTime(c))

each("ControllerSetLength", function(v) ControllerSetLength(c, v) end, function() return ControllerGetLength(c) end, {-1})
each("ControllerSetContribution", function(v) ControllerSetContribution(c, v) end,
  function() return ControllerGetContribution(c) end, {1.5, -0.5})
each("ControllerSetVolume", function(v) ControllerSetVolume(c, v) end,
  function() return ControllerGetContribution(c) end, {2})
each("ControllerFadeTo target", function(v) ControllerFadeTo(c, 0, v) end,
  function() return ControllerGetContribution(c) end, {1.5})
each("ControllerFadeTo time", function(v) ControllerFadeTo(c, v, 0.25) end,
  function() return ControllerGetContribution(c) end)
each("ControllerSetPriority", function(v) ControllerSetPriority(c, v) end,
  function() return ControllerGetPriority(c) end, {3e9, -3e9})
each("ControllerSetTime", function(v) ControllerSetTime(c, v) end, function() return ControllerGetTime(c) end)
each("ControllerSetTimePercent", function(v) ControllerSetTimePercent(c, v) end,
  function() return ControllerGetTime(c) end, {2})

show("chore:", ChoreGetLength("duo"))
each("ChoreSetLength", function(v) show("set:", ChoreSetLength("duo", v)) end,
  function() return ChoreGetLength("duo") end)

show("crate:", vec(AgentGetPos("Crate")))
each("AgentSetPos", function(v) AgentSetPos("Crate", {x = v, y = 0, z = 0}) end,
  function() return vec(AgentGetPos("Crate")) end)
each("PhysicsMoveAgentToByTime", function(v) PhysicsMoveAgentToByTime("Crate", {x = 0, y = v, z = 0}, 0, true, false) end,
  function() return vec(AgentGetPos("Crate")) end)

-- A vertex moved to a place that is not a number would leave every path
-- search on the strip failing.
local inside = {x = 1.3, y = 0, z = 0.6}
show("strip:", WalkBoxesValidatePosition("strip.wbox", inside))
each("WalkBoxesSetVertexPos", function(v) WalkBoxesSetVertexPos("strip.wbox", 2, {x = v, y = 0, z = 0}) end,
  function() return WalkBoxesValidatePosition("strip.wbox", inside) end)
EngineQuit()
