-- scripttest: --gl --frames 120
-- The sample game's hall drawn on the OpenGL device, as a player's run draws
-- it: its meshes, lights, shadows, text and after effects go through the
-- effects the build made, frame after frame, until the script ends the game.
local frames = 30
function HallOpened()
    print("the hall is open with " .. #SceneGetAgents("Hall") .. " agents")
end
SceneOpen("Hall", "HallOpened")
local first = GetFrameNumber()
while GetFrameNumber() - first < frames do
    Yield()
end
print("drawn: " .. frames .. " frames")
EngineQuit()
