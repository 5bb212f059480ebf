-- scripttest: --frames 6000
-- Every script function that stops, clears or resets a node-graph dialog,
-- called while it runs: in the frame it starts, from another thread, from a
-- thread woken at its end, and from its own callbacks (dialog begin, node
-- begin, choices available, dialog end). A second thread waits on the run
-- each time and must wake (once stopped, for a run that waits on a choice).
-- Nothing may trip a sanitizer.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function frames(n)
  for _ = 1, n do Yield() end
end
function Opened() end
local function OpenYard()
  if not SceneIsActive("yard.scene") then
    SceneOpen("yard", "Opened")
    frames(2)
  end
end
local function Until(flag, limit)
  for _ = 1, limit do
    if flag.up then return true end
    Yield()
  end
  return flag.up
end

local edits = {
  { "DlgStop", function(id) DlgStop(id) end },
  { "DlgStopAfterNodeCompletes", function(id) DlgStopAfterNodeCompletes(id) end },
  { "DlgPause", function(id) DlgPause(id) end },
  { "SaveLoadClearRuntimeProperties", function() SaveLoadClearRuntimeProperties() end },
  { "SceneRemoveAll", function() SceneRemoveAll() end },
}
local callbacks = { "dialog begin", "node begin", "choices available", "dialog end" }
local places = { "in its first frame", "from another thread", "from a waiter at its end" }
for _, c in ipairs(callbacks) do places[#places + 1] = "from its " .. c .. " callback" end

local current = nil
local function Callback(which)
  return function(id)
    if current and current.place == "from its " .. which .. " callback" and not current.done then
      current.done = true
      current.edit(current.id)
    end
  end
end
OnDialogBegin, OnNodeBegin, OnChoices, OnDialogEnd =
  Callback("dialog begin"), Callback("node begin"), Callback("choices available"), Callback("dialog end")
DlgAddCallbackDialogBegin("OnDialogBegin")
DlgSetCallbackNodeBegin("OnNodeBegin", "all")
DlgAddCallbackChoicesAvailable("OnChoices")
DlgAddCallbackDialogEnd("OnDialogEnd")

local function Case(chain, edit, place)
  OpenYard()
  current = { place = place, edit = edit[2], done = false }
  local id = DlgRun("talk", chain)
  current.id = id
  local woken = { up = false }
  ThreadStart(function()
    DlgWait(id)
    woken.up = true
  end)
  if place == "in its first frame" then
    edit[2](id)
  elseif place == "from another thread" then
    ThreadStart(function()
      frames(3)
      edit[2](id)
    end)
  elseif place == "from a waiter at its end" then
    ThreadStart(function()
      DlgWait(id)
      edit[2](id)
    end)
  end
  local how = "by itself"
  if not Until(woken, 45) then
    DlgResume(id)
    DlgStop(id)
    how = "once stopped"
    Until(woken, 30)
  end
  show(chain .. ", " .. edit[1] .. ", " .. place .. ": the waiter woke " .. how, woken.up)
  current = nil
  frames(2)
end

for _, chain in ipairs({ "greet", "brief" }) do
  for _, edit in ipairs(edits) do
    for _, place in ipairs(places) do
      -- "brief" offers no choices: its choices callback never comes.
      if chain ~= "brief" or place ~= "from its choices available callback" then
        Case(chain, edit, place)
      end
    end
  end
end
EngineQuit()
