-- scripttest: --frames 600
-- The keeper's footsteps: as he walks round the crate each foot coming down
-- through the step band plays the sample's thud on a controller of its own,
-- named after the sound. Each frame the newest such controller is counted
-- and renamed, so a step is counted once however long it sounds. Standing,
-- he makes no step.
local function Frames(n)
    for _ = 1, n do
        Yield()
    end
end

local opened = false
function HallOpened()
    opened = true
end
SceneOpen("Hall", "HallOpened")
while not opened do
    Yield()
end

local steps = 0
local function CountStep()
    local step = ControllerFind("step.wav")
    if not step then
        return
    end
    if steps == 0 then
        print(string.format("the first step sounds for %.2f s at %.2f", ControllerGetLength(step),
                            ControllerGetContribution(step)))
    end
    steps = steps + 1
    ControllerSetName(step, "a counted step")
end

Frames(30)
CountStep()
print("standing at the start, steps: " .. steps)

PathAgentTo("Keeper", {x = 2, y = 0, z = 3})
local frames = 0
repeat
    Yield()
    CountStep()
    frames = frames + 1
until not PathAgentIsPathing("Keeper") or frames >= 500
print("arrived: " .. tostring(not PathAgentIsPathing("Keeper")))
print("steps while he walked: " .. steps)
local walked = steps
for _ = 1, 60 do
    Yield()
    CountStep()
end
print("steps once he stood: " .. steps - walked)
EngineQuit()
