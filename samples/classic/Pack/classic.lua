-- The classic game: the keeper's talk in the hall on the classic dialog
-- system (classic.dlg), then his solo item, then the end of the game. The
-- dialog system does not draw anything itself: it tells the game what
-- happens through the dialog callbacks, and here each prints a line, with
-- the run id; the first choice offered is taken. The boot script
-- (_boot.lua) sets the callbacks, opens the hall and plays the game once the
-- hall is open.

local kDialogs = "classic"

-- The frame each run's exchange began in, to tell a chore that plays for a
-- while from a timed text that stands in at once.
local exchangeBegan = {}

local function Say(text)
    print("Classic game: " .. text)
end

function ClassicSetsItsCallbacks()
    DialogUISetDlgBeginCallback("ClassicDialogBegins")
    DialogUISetDlgEndCallback("ClassicDialogEnds")
    DialogUISetBranchBeginCallback("ClassicBranchBegins")
    DialogUISetBranchEndCallback("ClassicBranchEnds")
    DialogUISetItemBeginCallback("ClassicItemBegins")
    DialogUISetItemEndCallback("ClassicItemEnds")
    DialogUISetExchangeBeginCallback("ClassicExchangeBegins")
    DialogUISetExchangeEndCallback("ClassicExchangeEnds")
    DialogUISetNewChoiceCallback("ClassicOffersChoices")
    SubtitleSetCreateCallback("ClassicSubtitleShows")
    SubtitleSetDestroyCallback("ClassicSubtitleGoes")
    Say("the dialog callbacks are set.")
end

-- The words of each line as its subtitle shows them.
function ClassicSubtitleShows(id)
    Say("the subtitle shows \"" .. SubtitleGetText(id) .. "\".")
end

function ClassicSubtitleGoes(id)
    Say("the subtitle goes.")
end

function ClassicDialogBegins(id)
    Say("a dialog begins (run " .. id .. ").")
end

function ClassicDialogEnds(id)
    Say("a dialog ends (run " .. id .. ").")
end

function ClassicBranchBegins(id)
    Say("a branch begins (run " .. id .. ").")
end

function ClassicBranchEnds(id)
    Say("a branch ends (run " .. id .. ").")
end

function ClassicItemBegins(id)
    Say("an item begins (run " .. id .. ").")
end

-- Each item's enter script names it (classic.dlg.txt).
function ClassicItemIs(name)
    Say("it is " .. name .. ".")
end

function ClassicItemEnds(id)
    Say("an item ends (run " .. id .. ").")
end

function ClassicExchangeBegins(id)
    exchangeBegan[id] = GetFrameNumber()
    Say("an exchange begins (run " .. id .. ").")
    ThreadStart(function() ClassicWatchesTheExchange(id) end)
end

-- A frame later the exchange's chore plays, on the agents it names. (An
-- exchange without a chore has ended by then: its timed text is done at
-- once.)
function ClassicWatchesTheExchange(id)
    Yield()
    local controller = DialogGetCurPlaybackController(id)
    local chore = controller and ControllerGetChore(controller)
    if not chore then
        return
    end
    local names = {}
    for i, name in pairs(ChoreGetAgents(chore)) do
        names[i + 1] = name
    end
    Say("the exchange's chore plays on " .. table.concat(names, ", ") .. ": " ..
        tostring(ControllerIsPlaying(controller)) .. " (run " .. id .. ").")
end

-- A chore's exchange lasts as long as the chore; a timed text stands in
-- for an exchange without one and is done at once (its words are not shown
-- yet).
function ClassicExchangeEnds(id)
    local frames = GetFrameNumber() - (exchangeBegan[id] or GetFrameNumber())
    local after = frames <= 2 and "at once" or string.format("after %.1f seconds", frames / 30)
    Say("an exchange ends " .. after .. " (run " .. id .. ").")
end

function ClassicOffersChoices(id)
    local count = DialogGetNumChoices(id)
    local names = {}
    for i = 1, count do
        names[i] = DialogGetChoiceName(id, i)
    end
    Say("the keeper offers " .. count .. " choices: " .. table.concat(names, ", ") .. ".")
    if count > 0 then
        Say("the first choice is taken: " .. tostring(DialogSelectChoice(id, 1)) .. ".")
    end
end

-- The keeper breathes calmly under everything he does (the style guide
-- "Keeper", as in the sample game).
function ClassicKeeperSettles()
    for _, agent in ipairs(SceneGetAgents("Hall")) do
        local props = agent.mProps
        if props and props["Style Idles On"] ~= nil then
            props["Style Guide"] = "Keeper"
            props["Style Idle"] = "Calm"
            props["Style Idles On"] = true
            Say("the keeper is calm.")
        end
    end
end

-- The talk: DialogRunAndWait returns when the run has ended.
function ClassicTalks()
    Say("the keeper's talk starts.")
    DialogRunAndWait(kDialogs, "keeper_talk")
    Say("the keeper's talk is over.")
end

function ClassicNods()
    DialogRunAndWait(kDialogs, "keeper_nods")
    Say("the keeper has nodded.")
end

function ClassicQuits()
    Say("the game ends.")
    EngineQuit()
end

function ClassicHallOpens()
    Say("the hall is open with " .. #SceneGetAgents("Hall") .. " agents.")
    ClassicKeeperSettles()
end

-- The whole game, once the hall is open.
function ClassicPlays()
    ClassicHallOpens()
    ClassicTalks()
    ClassicNods()
    ClassicQuits()
end
