-- The sample game's boot script. It opens the hall; once the scene is open
-- the engine calls the function named after it, as a script thread, which
-- starts the music, has the keeper greet and then speak (a chore and a voice
-- line in a thread of its own), lets the player move the crate (and moves it
-- a little itself), adds the garden beside it (a chime rings),
-- waits three seconds (closing the window ends the game sooner), fades the
-- music out and ends the game.

-- The hall stays at least this many frames too, so that a screenshot of an
-- early frame is taken before the game ends on a slow machine.
local kLeastFrames = 90

function Hall()
    print("Sample game: the hall is open with " .. #SceneGetAgents("Hall") .. " agents: " ..
          table.concat(SceneGetAgentNames("Hall"), ", ") .. ".")
    local opened = GetFrameNumber()
    local music = PlayMusic()
    KeeperIdlesInAMood()
    CrateStartsToMove()
    ThreadStart(KeeperGreets)
    SceneAdd("Garden", "GardenAdded")
    Sleep(3)
    while GetFrameNumber() - opened < kLeastFrames do
        Yield()
    end
    print("Sample game: the music fades out.")
    ControllerFadeOut(music, 1)
    ControllerWait(music)
    print("Sample game: quitting.")
    EngineQuit()
end

-- The hall's tune, looping on the music channels until the game ends.
function PlayMusic()
    local music = AudioPlay("tune")
    ControllerSetMusic(music, true)
    ControllerSetLooping(music, true)
    print("Sample game: the music plays.")
    return music
end

-- The keeper settles into its calm mood (a slow breath, from the style
-- guide "Keeper"), which plays under the greeting. The keeper is the hall's
-- one agent with style idles; the keys take effect as they change.
function KeeperIdlesInAMood()
    for _, agent in ipairs(SceneGetAgents("Hall")) do
        local props = agent.mProps
        if props and props["Style Idles On"] ~= nil then
            props["Style Guide"] = "Keeper"
            props["Style Idle"] = "Calm"
            props["Style Idles On"] = true
        end
    end
end

-- The keeper's wave and nod, shorter than the hall's three seconds, then
-- its line on the voice channels.
function KeeperGreets()
    ChorePlayAndWait("keeper_greet")
    print("Sample game: the keeper has greeted the hall.")
    VoicePlay("greeting", 1, true)
    print("Sample game: the keeper says its line.")
end

function GardenAdded()
    print("Sample game: the garden is added with " .. #SceneGetAgents("Garden") .. " agents; open scenes: " ..
          table.concat(SceneGetActiveSceneNames(true), ", ") .. ".")
    SoundPlay("chime")
    print("Sample game: a chime rings for the garden.")
end

-- The crate: keys, the pad and the mouse move it (crate.lua). The game
-- presses a few arrows itself at the start, so that the first pictures
-- already show it moved: two steps left and one away from the camera.
dofile("crate.lua")
local kKeyLeft, kKeyUp = 37, 38

function CrateStartsToMove()
    CrateListens()
    for _, key in ipairs({kKeyLeft, kKeyLeft, kKeyUp}) do
        InputMapperQueueEvent(key, 0)
    end
end

print("Sample game: the boot script runs.")
-- The best pictures the engine draws: every effect, and shadows of high
-- quality (the engine starts without shadows).
RenderSetCurQualityLevel(9)
RenderSetFXShadowsRenderingQuality(2)
-- Agents follow their style keys whoever sets them, not only chores.
StyleIdleUsePersistentBehavior()
SceneOpen("Hall")
