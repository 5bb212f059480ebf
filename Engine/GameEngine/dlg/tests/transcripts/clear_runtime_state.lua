-- scripttest: --frames 200
-- A node that plays once is left out of later runs; a dialog that forgets
-- its runs (its nodes' state keys and execution counts) plays it again,
-- while another dialog keeps what its runs left until it forgets its own.
local names = {}
local function Name(dlg, node)
  local run = DlgRun(dlg, node)
  names[DlgGetCurrentNode(run)] = node
  DlgStop(run, false)
end
for _, node in ipairs({ "o_greet", "o_words" }) do Name("once", node) end
for _, node in ipairs({ "t_greet", "t_words" }) do Name("other", node) end

function OnText(dlg, node, id, count)
  print(dlg .. " " .. (names[node] or "?") .. " " .. count)
end
DlgSetCallbackNodeBegin("OnText", "text")

local function Both()
  DlgRunAndWait("once", "o_start")
  DlgRunAndWait("other", "t_start")
end

print("-- the first runs play every node")
Both()
print("-- later runs leave the greetings out")
Both()
print("-- the dialog once forgets its runs; the other keeps its own")
print("cleared: " .. tostring(TestDlgClearRuntimeState("once")))
Both()
Both()
print("-- the other dialog forgets its own")
print("cleared: " .. tostring(TestDlgClearRuntimeState("other.dlog")))
Both()
print("-- a dialog that does not load")
print("cleared: " .. tostring(TestDlgClearRuntimeState("nothing")))
EngineQuit()
