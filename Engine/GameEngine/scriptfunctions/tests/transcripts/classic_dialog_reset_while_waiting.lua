-- scripttest: --frames 300
-- Threads wait on classic dialog runs the player has not finished
-- (DialogRunAndWait, DialogWait, DialogContinueAndWait, a solo item asked in
-- the same frame) when a scene opens or SceneRemoveAll runs: both reset the
-- classic dialogs, and every waiter of a run the reset deletes wakes as if
-- its run had ended; no dialog-end callback runs. A dialog-begin callback
-- that stops every run, stops the next one or resets, while an update starts
-- several solo items: the runs after it never begin, and their waiters wake.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function frames(n)
  for _ = 1, n do Yield() end
end

BeginHook = nil
function OnBegin(id)
  if BeginHook then BeginHook(id) else show("begins:", id) end
end
function OnEnd(id) show("dialog-end callback:", id) end
DialogUISetDlgBeginCallback("OnBegin")
DialogUISetDlgEndCallback("OnEnd")

local function Waiters(label)
  local chat
  ThreadStart(function()
    DialogRunAndWait("talk", "Chat")
    show(label .. ": DialogRunAndWait woke")
  end)
  frames(2)
  chat = DialogGetCurrentID()
  show(label .. ": offered", DialogGetNumChoices(chat))
  ThreadStart(function()
    DialogWait(chat)
    show(label .. ": DialogWait woke")
  end)
  ThreadStart(function()
    DialogContinueAndWait(chat, "Tour")
    show(label .. ": DialogContinueAndWait woke")
  end)
  return chat
end

SceneOpen("yard", "Opened")
function Opened() end
Yield()

print("-- a scene opens while the threads wait")
local chat = Waiters("open")
SceneOpen("garden", "Opened")
frames(4)
show("running after the open:", DialogIsRunning(chat), DialogIsRunning(), "current:", DialogGetCurrentID())

print("-- SceneRemoveAll, a solo item asked in the same frame")
chat = Waiters("remove all")
ThreadStart(function()
  DialogRunAndWait("talk", "Shout")
  show("remove all: the solo item's waiter woke")
end)
SceneRemoveAll()
show("running after the removal:", DialogIsRunning(chat), DialogIsRunning())
frames(2)

print("-- a begin callback while three solo items start in one frame")
for _, what in ipairs({ "DialogStopAll", "DialogStop of the next", "SceneRemoveAll" }) do
  print("-- " .. what)
  local first = -1
  BeginHook = function(id)
    show("begins: the run", id - first + 1)
    if id ~= first then return end
    if what == "DialogStopAll" then
      DialogStopAll()
    elseif what == "SceneRemoveAll" then
      SceneRemoveAll()
    else
      show("stopped:", DialogStop(id + 1))
    end
  end
  for i = 1, 3 do
    ThreadStart(function()
      local id = DialogRun("talk", "Shout")
      if i == 1 then first = id end
      DialogWait(id)
      show("waiter of the run", i, "woke")
    end)
  end
  frames(4)
  show("running:", DialogIsRunning())
end
EngineQuit()
