-- The crate moved by the player: the mapper "crate.imap" calls these. The
-- arrow keys and the pad's D-pad slide it a step at a time across the floor,
-- the pad's left stick as far as it is pushed, and a click on it makes it
-- hop. The camera looks along +z, so screen right is -x.

local kStep = 0.25
local kHopHeight = 0.4
local kHopSeconds = 0.2

local function Slide(dx, dz)
    local at = AgentGetPos("Crate")
    if at then
        AgentSetPos("Crate", {x = at.x + dx, y = at.y, z = at.z + dz})
    end
end

function OnCrateLeft()
    Slide(kStep, 0)
end

function OnCrateRight()
    Slide(-kStep, 0)
end

function OnCrateAway()
    Slide(0, kStep)
end

function OnCrateNear()
    Slide(0, -kStep)
end

-- The stick's x is right, its y up (away from the camera).
function OnCrateStick(event)
    Slide(-event.x * kStep, event.y * kStep)
end

function OnCrateClick()
    local at = AgentGetPos("Crate")
    if not at or at.y > 0 then
        return
    end
    AgentSetPos("Crate", {x = at.x, y = kHopHeight, z = at.z})
    Sleep(kHopSeconds)
    at = AgentGetPos("Crate")
    AgentSetPos("Crate", {x = at.x, y = 0, z = at.z})
end

-- A click on no agent at all, on the floor say: the keeper walks there
-- (keeper.lua), when the game has loaded it.
_G["On<AGENT>Click"] = function()
    if KeeperWalksToTheClick then
        KeeperWalksToTheClick()
    end
end

-- The mapper takes the crate's input from now on.
function CrateListens()
    InputMapperActivate("crate.imap")
end
