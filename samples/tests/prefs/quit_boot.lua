-- A boot script that ends the game at once: a start that finishes without
-- the sample game's saved game (which is the player's own save).
print("Quit fixture: quitting.")
EngineQuit()
