-- scripttest: --frames 300
-- The classic game as far as the engine plays it while the classic dialogs'
-- running functions are missing: every step of its boot script and of the
-- game but the talk and the nod, which need them. The whole game is the
-- test of _boot.lua (classic_game.expected).
dofile("classic.lua")

function HallToday()
    ClassicHallOpens()
    ClassicQuits()
end

print("Classic game: the boot script runs.")
ClassicSetsItsCallbacks()
SceneOpen("Hall", "HallToday")
