-- The keeper walks where the player clicks on the hall's floor: the point
-- under the cursor on the walk boxes, then a path there. A click on the
-- crate makes it hop instead (crate.lua).

function KeeperWalksToTheClick()
    -- The hall's walk boxes and camera (the first argument is not read).
    local to = WalkBoxesGetClickPos(nil, "Hall")
    if to then
        PathAgentTo("Keeper", to)
    end
end
