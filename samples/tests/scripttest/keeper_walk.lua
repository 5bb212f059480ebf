-- scripttest: --frames 600
-- The keeper walks where the player clicks on the hall's floor: the click
-- goes through the crate's mapper to the sample's function for a click on
-- no agent (crate.lua, keeper.lua), which finds the point of the walk boxes
-- under the cursor (WalkBoxesGetClickPos) and walks the keeper there
-- (PathAgentTo). The point is just behind the crate's hole in the walk
-- boxes, so the path goes round it: longer than the straight line. His walk
-- cycle (the walk animator's forward controller, named after the cycle)
-- plays while he walks and stops, rewound, once he stands.
dofile("crate.lua")
dofile("keeper.lua")

local function Frames(n)
    for _ = 1, n do
        Yield()
    end
end

local function Show(what, v)
    -- A tenth: the click finds the point within a pixel of it.
    print(string.format("%s: %.1f %.1f %.1f", what, v.x, v.y, v.z))
end

local opened = false
function HallOpened()
    opened = true
end
SceneOpen("Hall", "HallOpened")
while not opened do
    Yield()
end
CrateListens()
local start = AgentGetPos("Keeper")
Show("the keeper stands at", start)

-- Where the floor point is on the screen: the crate's origin put on it for
-- a moment, then the crate taken far aside so that the click finds the floor.
local target = {x = 1.85, y = 0, z = 2.9}
AgentSetPos("Crate", target)
Frames(2)
local screen = AgentGetScreenPos("Crate")
AgentSetPos("Crate", {x = -5, y = 0, z = -5})
Frames(2)

TestClick(screen.x, screen.y)
Frames(2)
print("walking: " .. tostring(PathAgentIsPathing("Keeper")))
local straight = math.sqrt((target.x - start.x) ^ 2 + (target.z - start.z) ^ 2)
local remaining = PathAgentGetPathDistanceRemaining("Keeper")
print(string.format("straight line %.2f; the path round the hole is longer: %s", straight,
                    tostring(remaining > straight + 0.1)))
Frames(10)
local cycle = ControllerFind("keeper_walk.anm")
print(string.format("mid-walk the cycle plays: %s, at full strength: %s", tostring(ControllerIsPlaying(cycle)),
                    tostring(ControllerGetContribution(cycle) == 1)))
local frames = 0
while PathAgentIsPathing("Keeper") and frames < 400 do
    Yield()
    frames = frames + 1
end
print("arrived: " .. tostring(not PathAgentIsPathing("Keeper")))
-- The cycle fades out over a tenth of a second, then stops at its start.
Frames(10)
print(string.format("standing, the cycle plays: %s, at time %.2f", tostring(ControllerIsPlaying(cycle)),
                    ControllerGetTime(cycle)))
Show("the keeper stands at", AgentGetPos("Keeper"))
EngineQuit()
