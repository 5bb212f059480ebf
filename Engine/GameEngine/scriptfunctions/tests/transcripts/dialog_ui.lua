-- The classic dialogs' callback setters and switches as a game calls them:
-- a function, a name no global has yet, and junk are all taken without a
-- word, and none returns anything; only the dialog-test setter, which takes
-- a reference to the function at once, has the script runtime report a
-- name without one. (What the callbacks do when the dialog system calls
-- them is tested in DialogUIFunctionsTest.)
function Shown(id) print("shown " .. tostring(id)) end

local setters = {
  "DialogUISetNewChoiceCallback", "DialogUISetDlgBeginCallback", "DialogUISetDlgEndCallback",
  "DialogUISetBranchBeginCallback", "DialogUISetBranchEndCallback", "DialogUISetItemBeginCallback",
  "DialogUISetItemEndCallback", "DialogUISetExchangeBeginCallback", "DialogUISetExchangeEndCallback",
  "DialogUISetDlgTestCallback", "DialogSetExchangeRepeatedCallback",
}
for _, name in ipairs(setters) do
  local f = _G[name]
  print(name .. ": " .. select('#', f("Shown")) .. " " .. select('#', f("NotYetDefined")) .. " " ..
        select('#', f()) .. " " .. select('#', f(12, {}, true)) .. " results")
end

local switches = {
  "DialogSetBCEnterItemBehavior", "DialogSetBCItemExecuteBehavior", "DialogSetBGChoreBehaviorVersion2",
  "DialogSetAllowDispTextForEmptyExchangesBehavior", "TimedTextUseCreateChores",
}
for _, name in ipairs(switches) do
  print(name .. ": " .. select('#', _G[name]()) .. " " .. select('#', _G[name]("off", 0)) .. " results")
end
print("done")
EngineQuit()
