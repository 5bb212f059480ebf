-- The sample game's boot script: it says it runs, waits two seconds of wall
-- time a frame at a time (closing the window ends the game sooner), then
-- ends the game.
print("Sample game: the boot script runs.")
local finish = os.time() + 2
while os.time() < finish do
    coroutine.yield()
end
print("Sample game: quitting.")
EngineQuit()
