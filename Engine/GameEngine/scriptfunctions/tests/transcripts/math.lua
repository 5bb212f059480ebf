-- scripttest: --frames 10
-- Vector and rotation maths: tables of calls against the results they must
-- give, numbers within 1e-6. A row prints its expected results when the call
-- gives them, else what it gave.
local function V(x, y, z) return { x = x, y = y, z = z } end
local function Q(x, y, z, w) return { x = x, y = y, z = z, w = w } end
local pack = function(...) return { n = select('#', ...), ... } end

local function text(v)
  if type(v) == "number" then
    if v ~= v then return "nan" end
    return string.format("%.7g", v + 0)
  elseif type(v) == "table" then
    local parts = {}
    for _, k in ipairs({ "x", "y", "z", "w" }) do
      if v[k] ~= nil then parts[#parts + 1] = k .. "=" .. text(v[k]) end
    end
    return "{" .. table.concat(parts, " ") .. "}"
  end
  return tostring(v)
end

local function same(a, b)
  if type(a) == "number" and type(b) == "number" then
    return (a ~= a and b ~= b) or math.abs(a - b) <= 1e-6
  elseif type(a) == "table" and type(b) == "table" then
    for _, k in ipairs({ "x", "y", "z", "w" }) do
      if not same(a[k], b[k]) then return false end
    end
    return true
  end
  return a == b
end

local function list(values)
  local parts = {}
  for i = 1, values.n do parts[i] = text(values[i]) end
  return "(" .. table.concat(parts, ", ") .. ")"
end

-- Each row: a label, a function making the call, and the results it must give.
local function check(rows)
  for _, row in ipairs(rows) do
    local got = pack(row[2]())
    local want = pack(unpack(row, 3, row.n or #row))
    local ok = got.n == want.n
    for i = 1, want.n do ok = ok and same(got[i], want[i]) end
    if ok then
      print(row[1] .. " -> " .. list(want))
    else
      print(row[1] .. " -> GOT " .. list(got) .. " WANT " .. list(want))
    end
  end
end

SceneOpen("math.scene")
Yield()

print("-- constructors")
check({
  { "Vector()", function() return Vector() end, V(0, 0, 0) },
  { "Vector(1, 2)", function() return Vector(1, 2) end, V(1, 2, 0) },
  { "Vector(1, 2, 3)", function() return Vector(1, 2, 3) end, V(1, 2, 3) },
  { "Vector(v) copies", function() local v = V(4, 5, 6) local c = Vector(v) return c, c ~= v end, V(4, 5, 6), true },
  { "Vector(1, 2, 3, 4, 5) returns its arguments", function() return Vector(1, 2, 3, 4, 5) end, 1, 2, 3, 4, 5 },
  { "Quaternion()", function() return Quaternion() end, Q(0, 0, 0, 1) },
  { "Quaternion(axis y*2, pi/3) normalises the axis", function() return Quaternion(V(0, 2, 0), math.pi / 3) end,
    Q(0, 0.5, 0, 0.8660254) },
  { "Quaternion(axis y, pi)", function() return Quaternion(V(0, 1, 0), math.pi) end, Q(0, 1, 0, 0) },
  { "Quaternion(zero direction) is the identity", function() return Quaternion(V(0, 0, 0)) end, Q(0, 0, 0, 1) },
  { "Quaternion(direction +x) turns forward onto +x", function() return QuaternionGetForward(Quaternion(V(3, 0, 0))) end,
    V(1, 0, 0) },
  { "Quaternion(direction 5z) is the identity", function() return Quaternion(V(0, 0, 5)) end, Q(0, 0, 0, 1) },
  { "Quaternion(1, 2, 3) returns its arguments", function() return Quaternion(1, 2, 3) end, 1, 2, 3 },
})

print("-- lengths and comparisons")
check({
  { "VectorClamp to max 5", function() return VectorClamp(V(0, 6, 8), 5) end, V(0, 3, 4) },
  { "VectorClamp min 10 above max 20", function() return VectorClamp(V(0, 3, 4), 20, 10) end, V(0, 6, 8) },
  { "VectorClamp min 10 above max 1: the minimum first", function() return VectorClamp(V(0, 3, 4), 1, 10) end,
    V(0, 6, 8) },
  { "VectorClamp max 10 min 6", function() return VectorClamp(V(3, 4, 0), 10, 6) end, V(3.6, 4.8, 0) },
  { "VectorClamp max 2", function() return VectorClamp(V(3, 4, 0), 2) end, V(1.2, 1.6, 0) },
  { "VectorClamp with four arguments reads no minimum", function() return VectorClamp(V(3, 4, 0), 10, 6, 0) end,
    V(3, 4, 0) },
  { "VectorClamp of zero stays zero", function() return VectorClamp(V(0, 0, 0), 10, 6) end, V(0, 0, 0) },
  { "VectorNormalize", function() return VectorNormalize(V(3, 4, 0)) end, V(0.6, 0.8, 0) },
  { "VectorNormalize to 10", function() return VectorNormalize(V(3, 4, 0), 10) end, V(6, 8, 0) },
  { "VectorNormalize below 1e-20 is unchanged", function() return VectorNormalize(V(1e-21, 0, 0)).x * 1e21 end, 1 },
  { "VectorNormalize of zero", function() return VectorNormalize(V(0, 0, 0)) end, V(0, 0, 0) },
  { "VectorSetLength without a length", function() return VectorSetLength(V(3, 4, 0)) end, V(0, 0, 0) },
  { "VectorSetLength 15", function() return VectorSetLength(V(3, 4, 0), 15) end, V(9, 12, 0) },
  { "VectorLength", function() return VectorLength(V(3, 4, 12)) end, 13 },
  { "VectorLengthSq", function() return VectorLengthSq(V(3, 4, 12)) end, 169 },
  { "VectorDistance", function() return VectorDistance(V(1, 1, 1), V(4, 5, 1)) end, 5 },
  { "VectorDistanceSq", function() return VectorDistanceSq(V(1, 1, 1), V(4, 5, 1)) end, 25 },
  { "VectorDot", function() return VectorDot(V(1, 2, 3), V(4, 5, 6)) end, 32 },
  { "VectorCompare 0.00009", function() return VectorCompare(V(0, 0, 0), V(0.00009, 0, 0)) end, true },
  { "VectorCompare 0.00011", function() return VectorCompare(V(0, 0, 0), V(0.00011, 0, 0)) end, false },
  { "VectorCompare 0.00005", function() return VectorCompare(V(0, 0, 0), V(0.00005, 0, 0)) end, true },
  { "VectorCompare 0.0002", function() return VectorCompare(V(0, 0, 0), V(0.0002, 0, 0)) end, false },
  { "VectorIsFinite of an infinity", function() return VectorIsFinite(V(1 / 0, 0, 0)) end, true },
  { "VectorIsFinite of a NaN", function() return VectorIsFinite(V(0, 0 / 0, 0)) end, false },
  { "VectorIsFinite", function() return VectorIsFinite(V(1, 2, 3)) end, true },
})

print("-- arithmetic")
check({
  { "VectorAdd", function() return VectorAdd(V(1, 2, 3), V(10, 20, 30)) end, V(11, 22, 33) },
  { "VectorSubtract", function() return VectorSubtract(V(1, 2, 3), V(10, 20, 30)) end, V(-9, -18, -27) },
  { "VectorCross", function() return VectorCross(V(1, 0, 0), V(0, 1, 0)) end, V(0, 0, 1) },
  { "VectorScale", function() return VectorScale(V(1, 2, 3), 2) end, V(2, 4, 6) },
  { "VectorNegate", function() return VectorNegate(V(1, -2, 3)) end, V(-1, 2, -3) },
  { "VectorProject", function() return VectorProject(V(2, 3, 0), V(4, 0, 0)) end, V(2, 0, 0) },
  { "VectorProject onto zero", function() return VectorProject(V(2, 3, 0), V(0, 0, 0)) end, V(0 / 0, 0 / 0, 0 / 0) },
})

print("-- angles")
local y60 = Quaternion(V(0, 1, 0), math.pi / 3)
check({
  { "VectorGetYawDelta z to xz", function() return VectorGetYawDelta(V(0, 0, 1), V(1, 0, 1)) end, 0.7853982 },
  { "VectorGetYawDelta xz to z", function() return VectorGetYawDelta(V(1, 0, 1), V(0, 0, 1)) end, -0.7853982 },
  { "VectorGetPitchDelta z to y", function() return VectorGetPitchDelta(V(0, 0, 1), V(0, 1, 0)) end, -1.5707964 },
  { "VectorGetRollDelta x to y", function() return VectorGetRollDelta(V(1, 0, 0), V(0, 1, 0)) end, 1.5707964 },
  { "VectorGetYawDelta is the full angle", function() return VectorGetYawDelta(V(0, 0, 1), V(1, 1, 0)) end,
    1.5707964 },
  { "QuaternionGetEuler of 60 degrees about y", function() return QuaternionGetEuler(y60) end, V(0, 1.0471976, 0) },
  { "QuaternionGetEuler past the pole", function() return QuaternionGetEuler(Q(0.5, 0.5, 0.5, 0.5)) end,
    V(0, 1.5707964, 1.5707964) },
  { "QuaternionGetEuler below the pole", function() return QuaternionGetEuler(Q(-0.5, 0.5, -0.5, 0.5)) end,
    V(0, 1.5707964, -1.5707964) },
  { "MathGetEulars of xz", function() return MathGetEulars(V(1, 0, 1)) end, V(0, 45, 0) },
  { "MathGetEulars of up", function() return MathGetEulars(V(0, 3, 0)) end, V(-90, 0, 0) },
  { "MathGetEulars of zero", function() return MathGetEulars(V(0, 0, 0)) end, V(0, 0, 0) },
  { "MathRotateAroundAxis x by 90 about y", function() return MathRotateAroundAxis(V(1, 0, 0), V(0, 1, 0), 90) end,
    V(0, 0, -1) },
  { "MathRotateAroundAxis 180 is Quaternion's pi", function()
      local axis = V(0, 2, 1)
      return VectorCompare(MathRotateAroundAxis(V(0, 0, 1), axis, 180), QuaternionGetForward(Quaternion(axis, math.pi)))
    end, true },
  { "QuaternionGetForward of 60 about y", function() return QuaternionGetForward(y60) end, V(0.8660254, 0, 0.5) },
  { "QuaternionSlerp at 0", function() return QuaternionSlerp(Quaternion(), y60, 0) end, Q(0, 0, 0, 1) },
  { "QuaternionSlerp at 1", function() return QuaternionSlerp(Quaternion(), y60, 1) end, y60 },
  { "QuaternionSlerp halfway", function() return QuaternionSlerp(Quaternion(), y60, 0.5) end,
    Q(0, 0.2588190, 0, 0.9659258) },
  { "QuaternionComposite of two 60s", function() return QuaternionComposite(y60, y60) end,
    Q(0, 0.8660254, 0, 0.5) },
  { "QuaternionComposite is not normalised", function() return QuaternionComposite(Q(0, 0, 0, 2), Q(0, 0, 0, 3)) end,
    Q(0, 0, 0, 6) },
})

print("-- lines, planes and boxes")
check({
  { "MathPointLineDistance", function() return MathPointLineDistance(V(0, 2, 5), V(0, 0, 0), V(0, 0, 1)) end, 2 },
  { "MathPointLineDistance of a point line", function() return MathPointLineDistance(V(0, 2, 5), V(1, 1, 1), V(1, 1, 1)) end,
    0 / 0 },
  { "MathRayPlaneIntersect ahead", function() return MathRayPlaneIntersect(V(0, 0, 0), V(0, 0, 1), V(0, 0, 4), V(0, 0, -1)) end,
    V(0, 0, 4) },
  { "MathRayPlaneIntersect behind", function() return MathRayPlaneIntersect(V(0, 0, 0), V(0, 0, 1), V(0, 0, -3), V(0, 0, 1)) end,
    V(0, 0, -3) },
  { "MathRayPlaneIntersect parallel", function() return MathRayPlaneIntersect(V(0, 0, 0), V(1, 0, 0), V(0, 0, 4), V(0, 0, -1)) end,
    V(0, 0, 0) },
  { "MathDoRayAndPlaneIntersect parallel", function() return MathDoRayAndPlaneIntersect(V(0, 0, 0), V(1, 0, 0), V(0, 0, 4), V(0, 0, -1)) end,
    false },
  { "MathDoRayAndPlaneIntersect ahead", function() return MathDoRayAndPlaneIntersect(nil, V(0, 0, 1), nil, V(0, 0, -1)) end,
    true },
  { "MathRayAgentIntersect from inside", function() return MathRayAgentIntersect(V(0, 0, 0), V(0, 0, 5), "box") end, 0 },
  { "MathRayAgentIntersect beside", function() return MathRayAgentIntersect(V(5, 0, -3), V(0, 0, 6), "box") end, nil, n = 3 },
  { "MathRayAgentIntersect ending inside: the entry", function() return MathRayAgentIntersect(V(0, 0, -3), V(0, 0, 3), "box") end,
    0.6666667 },
  { "MathRayAgentIntersect through", function() return MathRayAgentIntersect(V(0, 0, -5), V(0, 0, 10), "box") end, 0.4 },
  { "MathRayAgentIntersect diagonal", function() return MathRayAgentIntersect(V(-3, -2, 0), V(4, 4, 0), "box") end, 0.5 },
  { "MathRayAgentIntersect beyond one face", function() return MathRayAgentIntersect(V(2, 0, -3), V(0, 0, 6), "box") end,
    nil, n = 3 },
  { "MathRayAgentIntersect at the agent's place misses", function() return MathRayAgentIntersect(V(10, 0, -3), V(0, 0, 6), "box") end,
    nil, n = 3 },
  { "MathRayAgentIntersect without a Selectable", function() return MathRayAgentIntersect(V(0, 0, 0), V(0, 0, 5), "plain") end,
    nil, n = 3 },
  { "MathRayAgentIntersect without an agent", function() return MathRayAgentIntersect(V(0, 0, 0), V(0, 0, 5), "nobody") end,
    nil, n = 3 },
})

print("-- in place")
local t = V(1, 2, 3)
check({
  { "VectorAddInPlace returns nothing", function() return VectorAddInPlace(t, V(1, 1, 1)) end },
  { "and changed the table", function() return t end, V(2, 3, 4) },
  { "VectorSubtractInPlace", function() VectorSubtractInPlace(t, V(2, 3, 4)) return t end, V(0, 0, 0) },
  { "VectorSet", function() return VectorSet(t, 7) end },
  { "wrote 7, 0, 0", function() return t end, V(7, 0, 0) },
  { "VectorCrossInPlace", function() VectorCrossInPlace(t, V(0, 1, 0)) return t end, V(0, 0, 7) },
  { "VectorScaleInPlace", function() VectorScaleInPlace(t, 0.5) return t end, V(0, 0, 3.5) },
  { "VectorNegateInPlace", function() VectorNegateInPlace(t) return t end, V(0, 0, -3.5) },
  { "VectorNormalizeInPlace takes no length", function() VectorNormalizeInPlace(t, 9) return t end, V(0, 0, -1) },
  { "VectorClampInPlace", function() VectorClampInPlace(t, 5, 3) return t end, V(0, 0, -3) },
  { "VectorSetLengthInPlace returns the table", function() local r = VectorSetLengthInPlace(t, 2) return r == t, r end,
    true, V(0, 0, -2) },
  { "pcall(VectorSubtractInPlace, 's', v)", function() return (pcall(VectorSubtractInPlace, "s", V(1, 2, 3))) end, false },
})

-- A proxy sees the three writes, in order, through __newindex.
local writes = {}
local proxy = setmetatable({}, { __newindex = function(_, k, v) writes[#writes + 1] = k .. "=" .. v end })
VectorAddInPlace(proxy, V(1, 2, 3))
print("proxy writes: " .. table.concat(writes, " "))
-- A __newindex that raises leaves the function part-way, between writes
-- ("error" only prints here, so the raise is an indexing error of its own).
writes = {}
local refusing = setmetatable({}, { __newindex = function(_, k, v)
  writes[#writes + 1] = k
  if k == "y" then local none = nil; none.y = v end
end })
local ok, message = pcall(VectorSetLengthInPlace, refusing, 4)
print("refusing proxy: " .. tostring(ok) .. " " .. tostring(message):gsub("^.*: ", "") .. " after " .. table.concat(writes, " "))
local ok2, message2 = pcall(VectorSet, 5, 1, 2, 3)
print("VectorSet(5): " .. tostring(ok2) .. " " .. tostring(message2):gsub("^.*: ", ""))

print("-- bad arguments")
check({
  { "VectorLength(true)", function() return VectorLength(true) end, 0 },
  { "VectorAdd(nil, v)", function() return VectorAdd(nil, V(1, 2, 3)) end, V(1, 2, 3) },
  { "QuaternionGetForward(false)", function() return QuaternionGetForward(false) end, V(0, 0, 1) },
  { "MathRayAgentIntersect from NaN", function() return MathRayAgentIntersect(V(0 / 0, 0, 0), V(0, 0, 5), "box") end,
    nil, n = 3 },
})
EngineQuit()
