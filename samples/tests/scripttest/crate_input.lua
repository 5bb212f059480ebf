-- scripttest: --virtual-pad --frames 400
-- The sample game's crate moved by the player through its mapper
-- ("crate.imap", which the build makes with velmora-imap): SDL key presses,
-- the virtual pad's D-pad and left stick, and a click on the crate, which
-- hops and lands again. Each step prints where the crate is.
dofile("crate.lua")

local function Frames(n)
    for _ = 1, n do
        Yield()
    end
end

local function Show(what)
    local at = AgentGetPos("Crate")
    print(string.format("%s: crate at %.3f %.3f %.3f", what, at.x, at.y, at.z))
end

local opened = false
function HallOpened()
    opened = true
end
SceneOpen("Hall", "HallOpened")
while not opened do
    Yield()
end
print("the pad is an Xbox pad: " .. tostring(IsJoystickXbox()))
CrateListens()
Frames(2)
Show("at the start")

TestKey("Left", true)
Frames(2)
TestKey("Left", false)
TestKey("Down", true)
Frames(2)
TestKey("Down", false)
Frames(2)
Show("one key left and one down")

TestPadButton("dpright", true)
Frames(2)
TestPadButton("dpright", false)
TestPadButton("dpup", true)
Frames(2)
TestPadButton("dpup", false)
Frames(2)
Show("the D-pad right and up")

TestPadAxis("leftx", 32767)
Frames(2)
Show("the left stick pushed right")
TestPadAxis("leftx", 0)
TestPadAxis("lefty", -32768)
Frames(2)
Show("the stick back, then pushed up")
TestPadAxis("lefty", 0)
Frames(2)

local screen = AgentGetSelectionScreenPos("Crate")
TestClick(screen.x, screen.y)
Frames(2)
Show("clicked: in the air")
Frames(15)
Show("landed")

TestPadUnplug()
Frames(2)
TestPadButton("dpleft", true)
Frames(2)
Show("the pad unplugged")
TestPadPlug()
Frames(2)
TestPadButton("dpleft", true)
Frames(2)
Show("plugged in again, the D-pad left")
EngineQuit()
