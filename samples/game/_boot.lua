-- The sample game's boot script: it says it runs and starts a script thread
-- that waits three seconds (closing the window ends the game sooner), then
-- ends the game.
print("Sample game: the boot script runs.")
ThreadStart(function()
    Sleep(3)
    print("Sample game: quitting.")
    EngineQuit()
end)
