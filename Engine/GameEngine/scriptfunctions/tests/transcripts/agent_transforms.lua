-- scripttest: --frames 60
-- Where agents are and how they are turned, locally and in the world: an
-- unturned post, a rider attached to a moved and turned boat (world values
-- set and read back, the parent moved in the same call), incremental turns,
-- the axes with and without the world flag, facing a point, turning toward
-- one over frames, frame conversions, angles and distances, bones, and
-- agents that are not there.
local function n(x)
    if math.abs(x) < 0.0005 then x = 0 end
    return string.format("%.3f", x)
end
local function show(what, v)
    if v == nil then
        print(what .. ": nil")
    elseif v.w ~= nil then
        print(what .. ": " .. n(v.x) .. " " .. n(v.y) .. " " .. n(v.z) .. " " .. n(v.w))
    else
        print(what .. ": " .. n(v.x) .. " " .. n(v.y) .. " " .. n(v.z))
    end
end

local function angles(what, h, v)
    print(what .. ": " .. n(h) .. " " .. n(v))
end

function Opened() end
SceneOpen("deck", "Opened")
Yield()

print("-- an agent made at a position, unturned")
show("post position", AgentGetPos("post"))
show("post world position", AgentGetWorldPos("post"))
show("post angles", AgentGetRot("post"))
show("post quaternion", AgentGetQuat("post"))
show("post forward", AgentGetForwardVec("post"))
show("post right", AgentGetRightVec("post"))
AgentSetRot("post", {x = 0, y = 90, z = 0})
show("post turned a quarter: quaternion", AgentGetQuat("post"))
show("  angles", AgentGetRot("post"))
show("  world angles", AgentGetWorldRot("post"))
show("  forward", AgentGetForwardVec("post"))
AgentIncYRot("post", 180)
show("turned by 180 more: forward", AgentGetForwardVec("post"))

print("-- a rider on a boat at (10, 0, 0) turned a quarter")
show("rider position", AgentGetPos("rider"))
show("rider world position", AgentGetWorldPos("rider"))
show("rider world angles", AgentGetWorldRot("rider"))
show("rider world quaternion", AgentGetWorldRotQuat("rider"))
AgentSetWorldPos("rider", {x = 10, y = 0, z = 5})
show("rider put at (10, 0, 5): world", AgentGetWorldPos("rider"))
show("  local", AgentGetPos("rider"))
AgentSetWorldRot("rider", {x = 0, y = 30, z = 0})
show("rider turned to 30 in the world: world angles", AgentGetWorldRot("rider"))
show("  local angles", AgentGetRot("rider"))
AgentSetPos("boat", {x = 0, y = 5, z = 0})
show("the boat moved: the rider's world position at once", AgentGetWorldPos("rider"))
AgentSetWorldRotFromQuat("rider", {x = 0, y = 0, z = 0, w = 1})
show("rider unturned in the world: world quaternion", AgentGetWorldRotQuat("rider"))
show("  local quaternion", AgentGetQuat("rider"))
show("  local forward", AgentGetForwardVec("rider"))
show("  world forward", AgentGetForwardVec("rider", true))
show("  with a third argument, local again", AgentGetForwardVec("rider", true, "x"))
show("  world right", AgentGetRightVec("rider", true))

print("-- turns")
AgentIncYRot("mast", 45)
AgentIncYRot("mast", 45)
show("mast by 45 twice", AgentGetQuat("mast"))
AgentSetRot("mast", {x = 0, y = 0, z = 0})
AgentIncYRot("mast", 90)
show("mast by 90 once", AgentGetQuat("mast"))
AgentSetRotFromQuat("mast", {x = 0, y = 0, z = 0, w = 1})
AgentIncRot("mast", {x = 0, y = 2, z = 0}, 90)
show("mast by 90 about an axis of length 2", AgentGetQuat("mast"))
AgentSetRotFromQuat("mast", {x = 0, y = 0, z = 0, w = 1})
AgentIncRot("mast", {x = 0, y = 0, z = 0}, 90)
show("mast by 90 about no axis", AgentGetQuat("mast"))
AgentSetRotFromQuat("mast", {x = 0, y = 0, z = 0, w = 2})
show("a quaternion is stored as it is", AgentGetQuat("mast"))
AgentSetRot("post", {x = 0, y = 0, z = 0})
AgentFacePos("post", {x = 11, y = 2, z = 3})
show("post faces a point to its side", AgentGetRot("post"))
AgentFacePos("post", {x = 1, y = 2, z = 10})
show("post faces a point ahead", AgentGetRot("post"))

print("-- frames: the boat at (0, 5, 0) turned a quarter")
show("a point ahead of the rider", AgentLocalToWorld("rider", {x = 0, y = 0, z = 1}))
show("a world point in the boat's frame", AgentWorldToLocal("boat", {x = 1, y = 5, z = 0}))
show("the boat's ahead in the world", AgentRotateToWorld("boat", {x = 0, y = 0, z = 1}))
show("the world's x in the boat's frame", AgentRotateToLocal("boat", {x = 1, y = 0, z = 0}))

print("-- angles from the eye at (0, 1, 0)")
-- horizontal = atan2(d.x, d.z), vertical = -asin(d.y), d the unit direction
-- to the point in the eye's frame:
-- (0, 1, 10): d = (0, 0, 1): 0 and 0.
angles("ahead", AgentGetAnglesTo("eye", {x = 0, y = 1, z = 10}))
-- (10, 1, 10): d = (0.7071, 0, 0.7071): 45 and 0.
angles("to the side", AgentGetAnglesTo("eye", {x = 10, y = 1, z = 10}))
-- (0, -9, 10): d = (0, -0.7071, 0.7071): 0 and asin(0.7071) = 45.
angles("below", AgentGetAnglesTo("eye", {x = 0, y = -9, z = 10}))
-- (0, 11, 0): d = (0, 1, 0): atan2(0, 0) = 0 and -90.
angles("straight above", AgentGetAnglesTo("eye", {x = 0, y = 11, z = 0}))
-- (0, 0, 10): d = (0, -1, 10) / sqrt(101): 0 and atan(1 / 10) = 5.7106.
angles("a little below", AgentGetAnglesTo("eye", {x = 0, y = 0, z = 10}))
-- the same point from an eye moved down by 1: d = (0, 0, 1): 0 and 0.
angles("from an offset", AgentGetAnglesTo("eye", {x = 0, y = 0, z = 10}, {x = 0, y = -1, z = 0}))
-- the eye turned a quarter: (10, 1, 0) is d = (0, 0, 1) in its frame: 0 and 0.
AgentSetRot("eye", {x = 0, y = 90, z = 0})
angles("turned toward the point", AgentGetAnglesTo("eye", {x = 10, y = 1, z = 0}))
print("nobody: " .. select('#', AgentGetAnglesTo("nobody", {x = 1, y = 0, z = 0})) .. " results")
angles("nobody", AgentGetAnglesTo("nobody", {x = 1, y = 0, z = 0}))

print("-- distances")
-- (1, 2, 3) to (0, 1, 0): sqrt(1 + 1 + 9) = 3.3166.
print("post to eye: " .. n(AgentDistanceToAgent("post", "eye")))
print("post to itself: " .. n(AgentDistanceToAgent("post", "post")))
print("post to nobody: " .. n(AgentDistanceToAgent("post", "nobody")))

print("-- bones")
show("Guy's head", AgentGetPos("Guy", "head"))
show("Guy's head in the world", AgentGetWorldPos("Guy", "head"))
AgentSetRot("Guy", {x = 0, y = 90, z = 0}, "head")
show("Guy's head turned", AgentGetRot("Guy", "head"))
show("Guy himself stays unturned", AgentGetRot("Guy"))
show("Guy's tail", AgentGetPos("Guy", "tail"))
show("Guy's tail angles", AgentGetRot("Guy", "tail"))
AgentSetRot("Guy", {x = 0, y = 45, z = 0}, "tail")
AgentSetRotFromQuat("Guy", {x = 0, y = 0, z = 0, w = 1}, "tail")
show("the post's head", AgentGetQuat("post", "head"))
show("the post's head in the world", AgentGetWorldPos("post", "head"))

print("-- agents that are not there, and tables that cannot be read")
show("nobody's position", AgentGetWorldPos("nobody"))
show("nobody's angles", AgentGetRot("nobody"))
show("nobody's world quaternion", AgentGetWorldRotQuat("nobody"))
show("nobody's forward", AgentGetForwardVec("nobody"))
show("nobody's point", AgentLocalToWorld("nobody", {x = 1, y = 0, z = 0}))
AgentSetWorldRot("mast", true)
show("mast turned by junk: unturned", AgentGetQuat("mast"))
AgentSetWorldPos("mast", "junk")
show("mast put at junk: the origin", AgentGetWorldPos("mast"))
AgentSetWorldRot("mast", {x = 0, y = 0 / 0, z = 0})
show("a turn that is no number changes nothing", AgentGetQuat("mast"))

print("-- turning toward a point at 45 degrees a second, 30 frames a second")
-- 1.5 degrees a frame toward a point 5 degrees to the left: three steps,
-- then the last half degree, which reports true.
local target = {x = 10 * math.sin(math.rad(5)), y = 3, z = 10 * math.cos(math.rad(5))}
for call = 1, 5 do
    Yield()
    local faces = AgentTurnTowards("turner", 45, target)
    print(call .. ": " .. tostring(faces) .. " at " .. n(AgentGetRot("turner").y))
end
-- and back toward a point 2 degrees to the right of the start.
target = {x = 10 * math.sin(math.rad(-2)), y = 0, z = 10 * math.cos(math.rad(-2))}
for call = 1, 5 do
    Yield()
    local faces = AgentTurnTowards("turner", 45, target)
    print(call .. ": " .. tostring(faces) .. " at " .. n(AgentGetRot("turner").y))
end
print("nobody turns: " .. tostring(AgentTurnTowards("nobody", 45, target)))
EngineQuit()
