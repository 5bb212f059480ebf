-- The classic game's boot script: the sample game's hall without the
-- node-graph dialog switch, so its dialogs run on the classic system. The
-- game itself is in classic.lua: once the hall is open the keeper talks
-- (the first choice taken), nods, and the game ends.
dofile("classic.lua")

function Hall()
    ClassicPlays()
end

print("Classic game: the boot script runs.")
ClassicSetsItsCallbacks()
SceneOpen("Hall")
