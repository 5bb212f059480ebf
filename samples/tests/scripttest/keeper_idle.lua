-- scripttest: --frames 300
-- The keeper's idle while he talks: the hall dialog's Idle node loops
-- keeper_idle.chore on him in the background idle slot of the talk's own
-- idle group (the preferences' prefs_idle.prop, as the engine's writer makes
-- it, gives the slot base priority -998 and eased quarter-second
-- transitions). The idle eases in, plays on as the talk waits for the
-- player, and fades out by the slot's "Out" transition when the talk is
-- stopped; a second talk starts a fresh idle of its own.
local function show(...)
    local parts = {}
    for i = 1, select('#', ...) do
        parts[i] = tostring((select(i, ...)))
    end
    print(table.concat(parts, " "))
end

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

local function Idle()
    return ControllerFind("keeper_idle.chore")
end

local talk = DlgRun("hall", "hall_start")
Frames(2)
local idle = Idle()
show("the talk runs:", DlgIsRunning(talk))
show("the keeper's idle plays:", idle ~= nil and ControllerIsPlaying(idle))
show("at the slot's base priority:", ControllerGetPriority(idle))
local easing = ControllerGetContribution(idle)
show("easing in:", easing > 0 and easing < 1)
Frames(20)
show("faded in, looping on:", ControllerGetContribution(idle), ControllerIsPlaying(idle))

DlgStop(talk)
Frames(2)
show("the talk runs:", DlgIsRunning(talk))
local fading = ControllerGetContribution(idle)
show("fading out:", fading > 0 and fading < 1)
Frames(20)
show("the idle has ended:", ControllerIsPlaying(idle), Idle() == nil)

local again = DlgRun("hall", "hall_start")
Frames(2)
local fresh = Idle()
show("a second talk, a fresh idle:", fresh ~= nil and ControllerIsPlaying(fresh), ControllerGetPriority(fresh))
DlgStop(again)
