-- scripttest: --frames 40 --engine-channels
-- The node-graph dialog functions: objects named by id text or by name (a
-- number as a name), the dialog's extension, running, waiting, stopping
-- with and without notice (also from a node callback), the node inside a
-- sequence, the choices offered and picked, the callbacks, and bad
-- arguments.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

local function prefixed(text)
  return type(text) == "string" and string.sub(text, 1, 8) == "dlg_id: "
end

StopInNodeCallback = nil
function OnNodeBegin(dlg, node, id, count)
  show("node begins:", dlg, prefixed(node), count)
  if StopInNodeCallback == id then
    StopInNodeCallback = nil
    show("stop from the callback gives", select('#', DlgStop(id)), "values; running:", DlgIsRunning(id))
  end
end
function OnTextBegin(dlg, node, id, count)
  show("text node begins:", dlg, count)
end
function OnDialogBegin(id) show("dialog begins") end
function OnDialogEnd(id) show("dialog ends") end
function OnChoices(id) show("choices available") end

DlgAddCallbackDialogBegin("OnDialogBegin")
DlgAddCallbackDialogEnd("OnDialogEnd")
DlgAddCallbackChoicesAvailable("OnChoices")
DlgSetCallbackNodeBegin("OnNodeBegin", "all")
DlgSetCallbackNodeBegin("OnTextBegin", "TEXT")
print("-- a keyword that names no kind changes nothing")
DlgSetCallbackNodeEnd("OnNodeBegin", "cancel")

print("-- naming")
show("nil object:", DlgRun("talk", nil))
show("unknown object:", DlgRun("talk", "nobody"))
show("missing dialog:", DlgRun("nothing", "greet"))
local id = DlgRun("talk.dlg", "greet")
show("another extension is replaced:", id ~= -1, DlgIsRunning(id))
local greet = DlgGetCurrentNode(id)
show("the current node before a step:", prefixed(greet))
show("the dialog:", type(DlgGetCurrentDialog(id)))
show("no controller at a text node:", DlgGetCurPlaybackController(id))
local function WaitForChoices(run)
  while DlgIsRunning(run) and #DlgGetChoices(run) == 0 do Yield() end
end
WaitForChoices(id)

print("-- choices")
local choices = DlgGetChoices(id)
show("offered:", #choices)
for k, choice in ipairs(choices) do
  show(k, type(choice["Choice ID"]), prefixed(choice["Choice Object ID"]), "[" .. choice["First Line"] .. "]",
       type(choice["Dlog"]))
end
show("leads to an exchange:", DlgChoiceLeadsToUnplayedNode("exchange", id, choices[2]["Choice ID"], 0))
show("leads to a text node:", DlgChoiceLeadsToUnplayedNode("text", id, choices[2]["Choice ID"], 0))
show("depth -1:", DlgChoiceLeadsToUnplayedNode("text", id, choices[2]["Choice ID"], -1))
show("no kind:", DlgChoiceLeadsToUnplayedNode("nothing", id, choices[2]["Choice ID"], 1))
show("another instance:", DlgChoiceLeadsToUnplayedNode("text", id + 1000, choices[2]["Choice ID"], 1))
DlgSelectChoice(id + 1000, choices[2]["Choice ID"])
DlgSelectChoice(id, choices[2]["Choice ID"])
Yield()
show("after the pick, running:", DlgIsRunning(id), "choices:", #DlgGetChoices(id))

print("-- the id text wins over a name, and its prefix is exact")
local byId = DlgRun("talk", greet)
show("by id text:", byId ~= -1, DlgGetCurrentNode(byId) == greet)
show("prefix in capitals:", DlgRun("talk", "DLG_ID: " .. string.sub(greet, 9)))
DlgStop(byId)
print("-- a number is a name")
local numbered = DlgRun("talk", 17)
show("node 17:", numbered ~= -1, prefixed(DlgGetCurrentNode(numbered)), DlgGetCurrentNode(numbered) ~= greet)
Yield()

print("-- stopped without notice and with it")
local quiet = DlgRun("talk", "greet")
ThreadStart(function()
  DlgWait(quiet)
  show("never printed: a quiet stop wakes no one")
end)
Yield()
show("stopped quietly gives", select('#', DlgStop(quiet, false)), "values; running:", DlgIsRunning(quiet))
Yield()
local waited = DlgRun("talk", "greet")
ThreadStart(function()
  DlgWait(waited)
  show("the waiting thread woke")
end)
Yield()
DlgStop(waited)
Yield()
show("stopped with notice, running:", DlgIsRunning(waited))

print("-- stopped from a node callback: carried out at the end of the frame's step")
local stopped = DlgRun("talk", "greet")
StopInNodeCallback = stopped
Yield()
show("running after the frame:", DlgIsRunning(stopped))

print("-- the node inside a sequence")
local looped = DlgRun("talk", "seq")
local sequence = DlgGetCurrentNode(looped)
WaitForChoices(looped)
local inside = DlgGetCurrentNode(looped)
show("inside:", prefixed(inside), inside ~= sequence, #DlgGetChoices(looped))
show("pause and resume give", select('#', DlgPause(looped)), select('#', DlgResume(looped)), "values")
show("no controller at a choices node:", DlgGetCurPlaybackController(looped))
DlgStopAfterNodeCompletes(looped)
DlgSelectChoice(looped, DlgGetChoices(looped)[1]["Choice ID"])
local frames = 0
while DlgIsRunning(looped) and frames < 10 do
  Yield()
  frames = frames + 1
end
show("stopped after the node, running:", DlgIsRunning(looped))

print("-- waiting")
show("DlgRunAndWait gives", select('#', DlgRunAndWait("talk", 17)), "values")
show("nothing to wait for gives", select('#', DlgRunAndWait("talk", nil)), "values")
show("DlgWait of no dialog gives", select('#', DlgWait(-1)), "values")

print("-- bad arguments")
show("a table as the dialog:", DlgRun({}, "greet"))
show("a text as the id:", DlgIsRunning("x"), #DlgGetChoices(nil), DlgGetCurrentNode({}), DlgGetCurrentDialog(-1))
show("controls of no dialog give", select('#', DlgStop(-1)), select('#', DlgPause(-1)), select('#', DlgResume(-1)),
     select('#', DlgStopAfterNodeCompletes(-1)), "values")
EngineQuit()
