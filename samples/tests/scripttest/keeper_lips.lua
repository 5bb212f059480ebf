-- scripttest: --frames 300
-- The keeper's mouth while he greets. The game switches LipSync 2.0 on
-- (prefs_lipsync2.prop), so his line's lip-sync animation
-- (keeper_greet_lips.anm, a phoneme track) is not bound as an animation:
-- the chore built from its phonemes over his phoneme table (keeper.ptable),
-- named after the two, plays under the line's own controller at the lip-sync
-- priority, and ends with the line.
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

local kChore = "keeper_greet_lips.anmkeeper.ptable.chore"
local talk = DlgRun("hall", "hall_start")
local lips = nil
local frames = 0
while lips == nil and frames < 100 do
    Yield()
    frames = frames + 1
    lips = ControllerFind(kChore)
end
print("the line's phoneme chore plays: " .. tostring(lips ~= nil and ControllerIsPlaying(lips)))
print("at the lip-sync priority: " .. tostring(ControllerGetPriority(lips)))
local line = ControllerGetParent(lips)
print("under the line's controller, at its priority: " .. tostring(ControllerGetPriority(line)))
print("the lip-sync animation is not bound: " .. tostring(ControllerFind("keeper_greet_lips.anm") == nil))
Frames(20)
print("a second on, the chore still follows the line: " ..
      tostring(ControllerFind(kChore) ~= nil and ControllerGetParent(ControllerFind(kChore)) == line))
frames = 0
while ControllerFind(kChore) ~= nil and frames < 150 do
    Yield()
    frames = frames + 1
end
print("once the line is over its chore has ended: " .. tostring(ControllerFind(kChore) == nil))
DlgStop(talk)
