-- scripttest: --frames 300
-- A classic dialog run sets its own branch (DialogSetBranch) from each of
-- its callbacks, while the branch and item whose calls fire them are on the
-- stack: branch begin, item begin, exchange begin, exchange end (also when
-- the exchange's chore ends), item end, new choice. The set takes effect once
-- the step is over: nothing is deleted under a call, and the run's stack is
-- the set branch, begun by nothing until the dialog is continued.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function frames(n)
  for _ = 1, n do Yield() end
end

local setters = {
  "DialogUISetBranchBeginCallback", "DialogUISetItemBeginCallback", "DialogUISetExchangeBeginCallback",
  "DialogUISetExchangeEndCallback", "DialogUISetItemEndCallback", "DialogUISetNewChoiceCallback",
}
local sets = 0
function SetOther(id)
  if sets > 0 then return end
  sets = 1
  DialogSetBranch(id, "Chat", "Other")
  show("  set from the callback")
end

for _, setter in ipairs(setters) do
  print("-- " .. setter)
  for _, other in ipairs(setters) do _G[other]() end
  _G[setter]("SetOther")
  sets = 0
  local id = DialogRun("talk", "Chat")
  frames(2)
  if sets == 0 then
    show("  offered:", DialogGetNumChoices(id), DialogGetChoiceName(id, 1))
    DialogSelectChoice(id, 1)
    frames(30)
  end
  show("  set:", sets, "running:", DialogIsRunning(id), "offered:", DialogGetNumChoices(id),
       "line playing:", DialogLineIsRunning())
  -- Begun again by a continue, the dialog is on the set branch.
  DialogContinue(id, "Tour")
  frames(2)
  DialogContinue(id, "Chat")
  frames(2)
  show("  continued: offered", DialogGetNumChoices(id), DialogGetChoiceName(id, 1))
  DialogSelectChoice(id, 1)
  frames(4)
  show("  its choice ended the run:", not DialogIsRunning(id), not DialogIsRunning())
end
EngineQuit()
