-- The sample game's boot script. It opens the hall; once the scene is open
-- the engine calls the function named after it, as a script thread, which
-- starts the music, has the keeper talk (the node-graph dialog hall.dlog:
-- the greeting played with the keeper's wave, two choices of which the first
-- is taken) while he walks to the crate, lets the player move the crate (and
-- moves it a little itself), adds the garden beside it (a chime rings),
-- waits three seconds (closing the window ends the game sooner) and for the
-- keeper's day at the crate (he stops, looks at the camera, says his line
-- and reaches for the crate's lid: see the keeper's day below), fades the
-- music out, then saves and loads the game (see the saved-game block below):
-- the restored start (_restored.lua) ends the game.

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
    ThreadStart(KeepersDay)
    ThreadStart(KeeperTalks)
    SceneAdd("Garden", "GardenAdded")
    Sleep(3)
    -- The music fades once the keeper's day is over, however long it takes.
    while GetFrameNumber() - opened < kLeastFrames or not KeepersDayIsOver do
        Yield()
    end
    SignSaysFarewell()
    print("Sample game: the music fades out.")
    ControllerFadeOut(music, 1)
    ControllerWait(music)
    SaveAndLoadTheCrate()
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

-- The keeper's talk, as he walks: the dialog's begin and end, its exchanges
-- (the lines spoken, the greeting first, played with the keeper's wave and
-- nod, shorter than the hall's three seconds) and the choices it offers each
-- print a line; the first choice offered is taken. DlgRunAndWait returns
-- when the talk has ended.
function KeeperTalks()
    DlgAddCallbackDialogBegin("TalkBegins")
    DlgAddCallbackDialogEnd("TalkEnds")
    DlgAddCallbackChoicesAvailable("TalkOffersChoices")
    DlgSetCallbackNodeBegin("TalkLineBegins", "exchange")
    DlgSetCallbackNodeEnd("TalkLineEnds", "exchange")
    -- He looks at the camera while he greets (keeper_look.chore).
    ChorePlay("keeper_look")
    DlgRunAndWait("hall", "hall_start")
    print("Sample game: the keeper's talk is over.")
    KeeperHasTalked = true
end

function TalkBegins(id)
    print("Sample game: the keeper's talk begins.")
end

function TalkEnds(id)
    print("Sample game: the keeper's talk ends.")
end

function TalkLineBegins(dlg, node, id, count)
    print("Sample game: a line of " .. dlg .. " begins.")
end

function TalkLineEnds(dlg, node, id, count)
    print("Sample game: a line of " .. dlg .. " ends.")
end

function TalkOffersChoices(id)
    local choices = DlgGetChoices(id)
    print("Sample game: the keeper offers " .. #choices .. " choices.")
    if #choices > 0 then
        DlgSelectChoice(id, choices[1]["Choice ID"])
        print("Sample game: the first choice is taken.")
    end
end

function GardenAdded()
    print("Sample game: the garden is added with " .. #SceneGetAgents("Garden") .. " agents; open scenes: " ..
          table.concat(SceneGetActiveSceneNames(true), ", ") .. ".")
    SoundPlay("chime")
    print("Sample game: a chime rings for the garden.")
end

-- ---- Saved games ----
-- The crate is moved and the game saved; the crate moves on and the save is
-- loaded. The save names the script a restore starts, _restored.lua, which
-- tells the restored start from a first one: it opens the hall again, where
-- the crate stands as it was saved, and ends the game.

local kSaveName = "crate"

function PlaceCrate(x, z)
    PhysicsMoveAgentToByTime("Crate", {x = x, y = 0, z = z}, 0, true, false)
    Yield()
    Yield()
end

function CratePosition()
    SceneCaptureAgentInfo("Hall", "Crate", 1)
    local p = SceneGetAgentSceneProps("Hall", "Crate")["Scene: Start Position"]
    return string.format("(%.2f %.2f %.2f)", p.x, p.y, p.z)
end

function SaveAndLoadTheCrate()
    PlaceCrate(0.5, 0.25)
    print("Sample game: the crate is at " .. CratePosition() .. ".")
    ScriptManagerSetCurrentScriptName("_restored.lua")
    local saved = SaveGame(kSaveName, false)
    if not saved then
        -- No user data folder to save in, say: the game ends here.
        print("Sample game: the game could not be saved; quitting.")
        EngineQuit()
        return
    end
    print("Sample game: saved as " .. saved .. ".")
    PlaceCrate(-0.5, -0.25)
    print("Sample game: the crate moves on to " .. CratePosition() .. ".")
    print("Sample game: loading the save.")
    LoadGame(kSaveName)
    -- A restore ends every script at the next frame; one that fails lets
    -- this one go on.
    Yield()
    Yield()
    print("Sample game: the save could not be loaded; quitting.")
    EngineQuit()
end
-- ---- end of saved games ----

-- ---- The keeper's day ----
-- As the hall opens the keeper walks round the crate along the hall's walk
-- boxes (hall.wbox, whose hole keeps him clear of the crate) to stand beside
-- it, talking as he goes; the navigation camera keeps him framed. Once he
-- has arrived and the talk is over he stands there: he looks at the camera
-- (keeper_look.chore), says his line at the crate with its subtitle, his
-- mouth following it (keeper_line.chore), and reaches for the crate's lid
-- (keeper_reach.chore). Each step prints a line. A click on the floor sends
-- him elsewhere (keeper.lua).
dofile("keeper.lua")
local kBehindTheCrate = {x = 2, y = 0, z = 3}
local kBesideTheCrate = {x = 0.42, y = 0, z = 1.2}
-- A moment between two steps: the look turns his head before he speaks, and
-- his subtitle goes before he reaches.
local kPauseSeconds = 0.5

-- At the crate he stands still but for his mouth and his arm: his mood's
-- breath fades out as he comes to it.
function KeeperStopsBreathing()
    for _, agent in ipairs(SceneGetAgents("Hall")) do
        local props = agent.mProps
        if props and props["Style Idles On"] ~= nil then
            props["Style Idles On"] = false
        end
    end
end

-- His face is his -z side: he turns his back toward a point straight behind
-- him as the camera sees him, a little each frame, until he faces it. He
-- turns as he starts to look, a thread of his own, quick enough to be done
-- well before he speaks.
local kTurnDegreesPerSecond = 720
function KeeperTurnsToTheCamera()
    local at, eye = AgentGetWorldPos("Keeper"), AgentGetWorldPos("Eye")
    local behind = {x = 2 * at.x - eye.x, y = at.y, z = 2 * at.z - eye.z}
    while not AgentTurnTowards("Keeper", kTurnDegreesPerSecond, behind) do
        Yield()
    end
end

function KeepersDay()
    PathAgentToAndWait("Keeper", kBehindTheCrate)
    print("Sample game: the keeper has walked round the crate.")
    KeeperStopsBreathing()
    PathAgentToAndWait("Keeper", kBesideTheCrate)
    ThreadStart(KeeperTurnsToTheCamera)
    print("Sample game: the keeper arrives at the crate.")
    while not KeeperHasTalked do
        Yield()
    end
    ChorePlay("keeper_look")
    print("Sample game: the keeper looks at the camera.")
    Sleep(kPauseSeconds)
    print("Sample game: the keeper says its line.")
    ChorePlayAndWait("keeper_line")
    Sleep(kPauseSeconds)
    print("Sample game: the keeper reaches for the crate's lid.")
    ChorePlayAndWait("keeper_reach")
    print("Sample game: the keeper's reach ends.")
    KeepersDayIsOver = true
end
-- ---- end of the keeper's day ----

-- ---- The sign's farewell ----
-- Once the keeper's day is over the sign leaves the greeting's words for its
-- own farewell, two pages of two lines that a controller of its own reveals
-- letter by letter; a little later the sign skips to the end of the first
-- page, which turns it to the second, and says which page it shows.
local kFarewell = "Thank you for\nyour visit,\ntraveller.\nCome back soon!"
local kRevealSeconds = 3
local kSkipAfterSeconds = 0.4

function SignSaysFarewell()
    for _, agent in ipairs(SceneGetAgents("Hall")) do
        local props = agent.mProps
        if props and props["Text Dialog 2.0 Node Name"] ~= nil then
            props["Text Dialog 2.0 Node Name"] = ""
        end
    end
    TextSet("Sign", kFarewell)
    local reveal = TextCreatePlaybackController("Sign")
    ControllerSetLength(reveal, kRevealSeconds)
    ControllerPlay(reveal)
    -- The text object takes its new words at the frame's key flush.
    Yield()
    print("Sample game: the sign says farewell on " .. TextGetNumPages("Sign") .. " pages.")
    ThreadStart(SignSkipsAPage)
end

function SignSkipsAPage()
    Sleep(kSkipAfterSeconds)
    TextAdvancePage("Sign")
    Yield()
    print("Sample game: the sign shows page " .. TextGetCurPage("Sign") + 1 .. " of " .. TextGetNumPages("Sign") ..
          ".")
end
-- ---- end of the sign's farewell ----

-- ---- Subtitles ----
-- A spoken line shows its words at the foot of the picture in the hall's
-- Subtitle agent, in the game's language: as the line starts its subtitle
-- is created, its words go into the agent, which follows the line's
-- controller, and the speaker and the words are printed; as it ends the
-- agent is emptied.
function SubtitleShows(id)
    local text = SubtitleGetText(id)
    TextSet("Subtitle", text)
    SubtitleBindDisplayAgent(id, "Subtitle")
    print("Sample game: " .. SubtitleGetPrefix(id) .. " says \"" .. text .. "\"")
end

function SubtitleEnds(id)
    TextSet("Subtitle", "")
    print("Sample game: the subtitle ends.")
end

SubtitleSetCreateCallback("SubtitleShows")
SubtitleSetDestroyCallback("SubtitleEnds")
-- ---- end of subtitles ----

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
