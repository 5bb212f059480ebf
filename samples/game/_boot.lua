-- The sample game's boot script: it says it runs, then ends the game.
print("Sample game: the boot script runs.")
EngineQuit()
