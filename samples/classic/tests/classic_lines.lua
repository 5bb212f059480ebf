-- scripttest: --frames 900
-- The keeper's lines in the classic game as the script functions hand them
-- out, whatever "Strip director's comments" says (the data of this test lays
-- its own preferences over the game's): every line's subtitle reads as
-- DialogGetText reads the same line, and as the choice that offers it. And
-- whose line is whose: a line the game plays itself while the keeper's talk
-- is current belongs to no dialog, and shows; the same line played by the
-- talk as its background chore belongs to the talk.
local kTexts = { "greeting", "hall", "goodbye", "nod" }

-- The free text of the game's texts that reads the same, if any.
local function Agreeing(text)
    for _, name in ipairs(kTexts) do
        if DialogGetText("keeper_texts", name) == text then
            return name
        end
    end
    return "no text"
end

local function Show(what, text)
    print(what .. " \"" .. text .. "\", as DialogGetText reads " .. Agreeing(text) .. ".")
end

function LineShows(id)
    Show("a line shows (dialog " .. tostring(SubtitleGetDlgInstanceID(id)) .. ")", SubtitleGetText(id))
end

function ChoicesOffered(id)
    Show("the first choice reads", DialogGetChoiceDispText(id, 1))
    Show("its first line reads", DialogGetChoiceFirstLine(id, 1))
    DialogSelectChoice(id, 1)
end

local remarked = false
function ExchangeBegins(id)
    if remarked then
        return
    end
    remarked = true
    print("the game plays the keeper's remark itself while run " .. tostring(DialogGetCurrentID()) .. " is current.")
    ChorePlay("keeper_remarks")
end

SubtitleSetCreateCallback("LineShows")
DialogUISetNewChoiceCallback("ChoicesOffered")
DialogUISetExchangeBeginCallback("ExchangeBegins")

for _, name in ipairs(kTexts) do
    print("DialogGetText of " .. name .. ": \"" .. DialogGetText("keeper_texts", name) .. "\"")
end

local opened = false
function Opened()
    opened = true
end
SceneOpen("Hall", "Opened")
while not opened do
    Yield()
end
DialogSetDialogBackgroundChore("classic", "keeper_talk", "keeper_remarks")
DialogRunAndWait("classic", "keeper_talk")
print("the talk is over.")
EngineQuit()
