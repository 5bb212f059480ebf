-- scripttest: --frames 60 --engine-channels
-- The classic dialog functions on runs: requests that cannot run, runs that
-- begin at the next update, the current run, waiting (woken when a run ends
-- and when it is dropped before it began; at once for a run that is over),
-- continuing, stopping, the solo-item queries, the choice queries of runs
-- without choices, and bad arguments. A run holds nothing to play yet, so it
-- ends at its first update and is gone at the next.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

-- From here on each step starts in a frame's script update, before that
-- frame's dialog update.
Yield()
print("-- requests that cannot run")
show("both a dialog and a solo item:", DialogRun("talk", "Both"))
show("neither:", DialogRun("talk", "nobody"))
show("no such resource:", DialogRun("nothing", "Greeting"))
show("nothing running:", DialogIsRunning(), DialogGetCurrentID(), DialogLineIsRunning())

print("-- a dialog begins at the next update")
local first = DialogRun("talk.dlog", "GREETING", "start")
show("queued:", first, DialogIsRunning(first), DialogIsRunning(), "current:", DialogGetCurrentID())
Yield()
show("begun and current, its line playing:", DialogGetCurrentID() == first, DialogIsRunning(first), DialogLineIsRunning())
show("playing its enter item: active dialog", "\"" .. DialogGetInstanceActiveDlgName(first) .. "\"")
Yield()
show("gone:", DialogIsRunning(first), DialogGetCurrentID(), DialogIsRunning())

print("-- a request while a dialog is current")
local current = DialogRun("talk", "Greeting")
Yield()
local following = DialogRun("talk", "Farewell")
show("the first stays current until the update:", DialogGetCurrentID() == current)
Yield()
show("the new one is current:", DialogGetCurrentID() == following, "the first is gone:", DialogIsRunning(current))
Yield()

print("-- a second request replaces one not yet begun")
local replaced = DialogRun("talk", "Greeting")
ThreadStart(function()
  DialogWait(replaced)
  show("the replaced run's waiter wakes")
end)
local second = DialogRun("talk", "Farewell")
show("ids:", second ~= replaced, "replaced running:", DialogIsRunning(replaced), "stop:", DialogStop(replaced))
Yield()
show("the second is current:", DialogGetCurrentID() == second)
Yield()

print("-- waiting")
ThreadStart(function()
  DialogRunAndWait("talk", "Greeting")
  show("the waiting thread wakes as its run ends; current:", DialogGetCurrentID() ~= nil)
end)
show("the starter goes on")
Yield()
show("next frame")
Yield()
ThreadStart(function()
  DialogRunAndWait("talk", "Farewell")
  show("woken: stopped before it began")
end)
DialogStopAll()
show("after the stop, running:", DialogIsRunning())
local over = DialogRun("talk", "Greeting")
Yield()
local order = {}
ThreadStart(function()
  DialogWait(over)
  order[#order + 1] = "waited"
end)
order[#order + 1] = "after the thread began"
show("a wait on a run still playing sleeps:", DialogIsRunning(over), table.concat(order, ", "))
Yield()
order = {}
ThreadStart(function()
  DialogWait(over)
  order[#order + 1] = "waited"
end)
order[#order + 1] = "after the thread began"
show("a wait on a run that is gone:", DialogIsRunning(over), table.concat(order, ", "))
order = {}
ThreadStart(function()
  DialogRunAndWait("talk", "nobody")
  order[#order + 1] = "resumed"
end)
order[#order + 1] = "after the thread began"
Yield()
show("a run that was refused still yields:", table.concat(order, ", "))

print("-- continuing")
local run = DialogRun("talk", "Greeting")
show("not yet running:", DialogContinue(run, "Farewell"))
Yield()
show("a running run:", DialogContinue(run, "Farewell", "start"))
show("no such run:", DialogContinue(run + 100, "Farewell"))
order = {}
ThreadStart(function()
  DialogContinueAndWait(run + 100, "Farewell")
  order[#order + 1] = "returned"
end)
order[#order + 1] = "after the thread began"
show("a continue of no run returns at once:", table.concat(order, ", "))
Yield()
show("the run was over; nothing continues:", DialogIsRunning(run), DialogGetCurrentID())

print("-- solo items")
local shout = DialogRun("talk", "shout")
show("queued:", DialogIsRunning(shout), DialogIsSoloItemRunning(shout), "cutscene:", DialogIsSoloItemCutscene(shout),
     "current:", DialogGetCurrentID())
local whisper = DialogRun("talk", "Whisper")
show("an item never available is queued:", whisper ~= -1, "cutscene:", DialogIsSoloItemCutscene(whisper))
show("stop a queued item:", DialogStop(shout), DialogIsRunning(shout), DialogIsSoloItemRunning(shout), DialogStop(shout))
Yield()
show("begun: nothing to play", DialogIsSoloItemRunning(whisper), DialogIsSoloItemCutscene(whisper))
Yield()
show("gone:", DialogIsRunning(whisper))

print("-- exists")
show(DialogExists("talk", "greeting"), DialogExists("talk", "SHOUT"), DialogExists("talk", "Whisper"),
     DialogExists("talk", "Whisper", true), DialogExists("talk", "Shout", true), DialogExists("talk", "nobody"),
     DialogExists("nothing", "Greeting"))

print("-- branches and lines")
run = DialogRun("talk", "Greeting")
DialogSetBranch(run, "Greeting", "start")
DialogSetBranch(nil, "Greeting", "start")
show("jump:", DialogJumpToBranch(run, "start"), DialogJumpToBranch(nil, "start"), DialogJumpToBranch(run, ""))
DialogAdvanceCurrentLine()
DialogAdvanceCurrentLine(run)
show("controllers:", DialogGetCurPlaybackController(run), DialogGetCurPlaybackController(), DialogGetPlaybackController(run))
Yield()
show("current controllers:", DialogGetCurPlaybackController(), DialogGetPlaybackController(-1))
Yield()

print("-- choices of a run that offers none")
run = DialogRun("talk", "Greeting")
show("count:", DialogGetNumChoices(run), "no run:", DialogGetNumChoices(run + 100))
for _, index in ipairs({ 0, 1, 2, -1 }) do
  show(index, DialogSelectChoice(run, index), "[" .. DialogGetChoiceDispText(run, index) .. "]",
       "[" .. DialogGetChoiceFirstLine(run, index) .. "]", "[" .. DialogGetChoiceName(run, index) .. "]",
       DialogGetChoiceUserdata(run, index), DialogGetChoiceTexture(run, index))
end
show("the playing item:", DialogItemExitsDialog(run), DialogExchangeExitsDialog(run), DialogGetSoloItemChore(run))
show("no run:", DialogItemExitsDialog(-1), DialogExchangeExitsDialog(-1), DialogGetSoloItemChore(-1),
     DialogIsSoloItemCutscene(-1), DialogIsSoloItemRunning(-1), DialogGetInstanceActiveDlgName(-1) == "")
DialogStopAll()
Yield()

print("-- a dialog that offers choices")
local chat = DialogRun("talk", "Chat")
Yield()
Yield()
show("offered:", DialogGetNumChoices(chat), DialogGetChoiceName(chat, 1), DialogGetChoiceName(chat, 2))
show("continuing the dialog it plays:", DialogContinue(chat, "Chat"))
Yield()
show("still offered:", DialogGetNumChoices(chat), "current:", DialogGetCurrentID() == chat)
show("no choice 0 or 3:", DialogSelectChoice(chat, 0), DialogSelectChoice(chat, 3), DialogGetNumChoices(chat))
show("the second:", DialogSelectChoice(chat, 2))
local frames = 0
while DialogIsRunning(chat) and frames < 10 do
  Yield()
  frames = frames + 1
end
show("the chosen item ended the dialog:", not DialogIsRunning(chat), frames < 10)

print("-- bad arguments")
show(DialogRun(), DialogRun({}, {}), DialogIsRunning(nil), DialogStop(), DialogContinue(),
     select('#', DialogWait()), select('#', DialogWait("x")), DialogGetCurrentID())
DialogClearRuntimeState()
DialogSanityCheck()
show("done")
EngineQuit()
