-- scripttest: --frames 120
-- A script clears every runtime property set (SaveLoadClearRuntimeProperties)
-- while a node-graph dialog offers its choices, from a choices callback and
-- from another thread: the dialog keeps its own state set, which the clear
-- empties in place; the run goes on, its choices are read and one taken,
-- and it ends, its waiter woken. The game's own runtime sets that nobody
-- holds are dropped as before.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

local quest = SaveLoadGetRuntimeProperties("quest.prop")
quest["found"] = true

function OnChoices(id)
  show("choices available; the callback clears the runtime sets")
  SaveLoadClearRuntimeProperties()
end
DlgAddCallbackChoicesAvailable("OnChoices")
function OnDialogEnd(id) show("dialog ends") end
DlgAddCallbackDialogEnd("OnDialogEnd")

local id
ThreadStart(function()
  id = DlgRun("talk", "greet")
  DlgWait(id)
  show("the waiter wakes")
end)
while not id or (DlgIsRunning(id) and #DlgGetChoices(id) == 0) do Yield() end

print("-- choices offered, then the runtime sets cleared again from this thread")
SaveLoadClearRuntimeProperties()
show("the game's set, held by this script, emptied:", quest["found"])
local choices = DlgGetChoices(id)
show("still offered:", #choices, "running:", DlgIsRunning(id))
show("leads to an exchange:", DlgChoiceLeadsToUnplayedNode("exchange", id, choices[2]["Choice ID"], 0))
DlgSelectChoice(id, choices[2]["Choice ID"])
while DlgIsRunning(id) do Yield() end
Yield()
show("over; running:", DlgIsRunning(id))

print("-- the dialog runs again on the emptied state")
local again = DlgRun("talk", "greet")
while DlgIsRunning(again) and #DlgGetChoices(again) == 0 do Yield() end
show("offered:", #DlgGetChoices(again))
DlgStop(again)
Yield()
EngineQuit()
