-- scripttest: --frames 5000
-- Every script function that deletes, removes, stops, clears or resets,
-- called while the thing it touches runs: chores, their controllers, sounds,
-- classic dialogs and input mappers. Each call is made in the frame the thing
-- starts, from another thread while it runs, from a thread woken at its end
-- and, where the thing has callbacks, from them. A second thread waits on the
-- thing each time and must wake (once the thing is stopped, for a thing that
-- does not end by itself). Nothing may trip a sanitizer.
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

-- A running thing: how it starts, how a thread waits on it, how it is
-- stopped when it does not end by itself.
local kinds = {
  chore = {
    start = function() return ChorePlay("lift") end,
    wait = function(c) ControllerWait(c) end,
    stop = function(c) ControllerKill(c) end,
  },
  sound = {
    start = function() return SoundPlay("beep") end,
    wait = function(c) ControllerWait(c) end,
    stop = function(c) ControllerKill(c) end,
  },
  audio = {
    start = function() return AudioPlay("tune") end,
    wait = function(c) ControllerWait(c) end,
    stop = function(c) ControllerKill(c) end,
  },
  dialog = {
    start = function() return DialogRun("talk", "Chat") end,
    wait = function(id) DialogWait(id) end,
    stop = function(id) DialogStop(id) end,
  },
  solo = {
    start = function() return DialogRun("talk", "Shout") end,
    wait = function(id) DialogWait(id) end,
    stop = function(id) DialogStop(id) end,
  },
}

-- Frames until the flag is up, at most `limit`.
local function Until(flag, limit)
  for _ = 1, limit do
    if flag.up then return true end
    Yield()
  end
  return flag.up
end

local places = { "in its first frame", "from another thread", "from a waiter at its end" }

local function Case(kindName, label, edit)
  local kind = kinds[kindName]
  for _, place in ipairs(places) do
    OpenYard()
    local thing = kind.start()
    local woken = { up = false }
    ThreadStart(function()
      kind.wait(thing)
      woken.up = true
    end)
    if place == "in its first frame" then
      edit(thing)
    elseif place == "from another thread" then
      ThreadStart(function()
        frames(3)
        edit(thing)
      end)
    else
      ThreadStart(function()
        kind.wait(thing)
        edit(thing)
      end)
    end
    local how = "by itself"
    if not Until(woken, 60) then
      kind.stop(thing)
      how = "once stopped"
      Until(woken, 30)
    end
    show(kindName .. ", " .. label .. ", " .. place .. ": the waiter woke " .. how, woken.up)
    frames(2)
  end
end

OpenYard()

print("-- chores")
Case("chore", "ChoreResourceRemoveAnimatedValue", function() ChoreResourceRemoveAnimatedValue("lift", 0, "Glow") end)
Case("chore", "ControllerStop", function(c) ControllerStop(c) end)
Case("chore", "ControllerKill", function(c) ControllerKill(c) end)
Case("chore", "SceneRemoveAll", function() SceneRemoveAll() end)
Case("chore", "SceneRemove", function() SceneRemove("yard") end)
Case("chore", "ChoreRemoveAgent", function() ChoreRemoveAgent("lift", "barrel") end)
Case("chore", "SceneDeleteAgent", function() SceneDeleteAgent("yard", "Crate") end)

print("-- sounds and their controllers")
for _, kind in ipairs({ "sound", "audio" }) do
  Case(kind, "ControllerStop", function(c) ControllerStop(c) end)
  Case(kind, "ControllerKill", function(c) ControllerKill(c) end)
  Case(kind, "ControllerFadeOut", function(c) ControllerFadeOut(c, 0) end)
  Case(kind, "SceneRemoveAll", function() SceneRemoveAll() end)
end

print("-- classic dialogs")
for _, kind in ipairs({ "dialog", "solo" }) do
  Case(kind, "DialogStop", function(id) DialogStop(id) end)
  Case(kind, "DialogStopAll", function() DialogStopAll() end)
  Case(kind, "DialogClearRuntimeState", function() DialogClearRuntimeState() end)
  Case(kind, "DialogSetBranch", function(id) DialogSetBranch(id, "Chat", "Other") end)
  Case(kind, "SceneRemoveAll", function() SceneRemoveAll() end)
end

print("-- classic dialogs, from their own callbacks while a choice plays")
local setters = {
  "DialogUISetDlgBeginCallback", "DialogUISetBranchBeginCallback", "DialogUISetNewChoiceCallback",
  "DialogUISetItemBeginCallback", "DialogUISetExchangeBeginCallback", "DialogUISetExchangeEndCallback",
  "DialogUISetItemEndCallback", "DialogUISetBranchEndCallback", "DialogUISetDlgEndCallback",
}
local edits = {
  DialogStop = function(id) DialogStop(id) end,
  DialogStopAll = function() DialogStopAll() end,
  DialogClearRuntimeState = function() DialogClearRuntimeState() end,
  DialogSetBranch = function(id) DialogSetBranch(id, "Chat", "Other") end,
  SceneRemoveAll = function() SceneRemoveAll() end,
}
local editNames = { "DialogStop", "DialogStopAll", "DialogClearRuntimeState", "DialogSetBranch", "SceneRemoveAll" }
for _, setter in ipairs(setters) do
  for _, name in ipairs(editNames) do
    OpenYard()
    for _, other in ipairs(setters) do _G[other]() end
    local calls = 0
    function EditOnce(id)
      calls = calls + 1
      if calls == 1 then edits[name](id) end
    end
    _G[setter]("EditOnce")
    local id = DialogRun("talk", "Chat")
    local woken = { up = false }
    ThreadStart(function()
      DialogWait(id)
      woken.up = true
    end)
    frames(2)
    if DialogGetNumChoices(id) > 0 then DialogSelectChoice(id, 1) end
    local how = "by itself"
    if not Until(woken, 40) then
      if DialogGetNumChoices(id) > 1 then
        DialogSelectChoice(id, 2)
        how = "once left"
      else
        DialogStop(id)
        how = "once stopped"
      end
      Until(woken, 30)
    end
    show(name .. " from " .. string.sub(setter, 12) .. " (called " .. calls .. "): the waiter woke " .. how, woken.up)
    frames(2)
  end
end
for _, other in ipairs(setters) do _G[other]() end

print("-- input mappers, from the functions an event calls")
OpenYard()
local mapper = "edits.imap"
local handler = {}
local mapperEdits = {
  { "InputMapperDeactivate", function() InputMapperDeactivate(mapper) end },
  { "InputMapperDeactivateAll", function() InputMapperDeactivateAll() end },
  { "InputMapperRemoveHandler", function() InputMapperRemoveHandler(mapper, handler) end },
  { "InputMapperClear", function() InputMapperClear(mapper) end },
  { "InputMapperDeleteEvent", function() InputMapperDeleteEvent(mapper, 0) end },
  { "SceneRemoveAll", function() SceneRemoveAll() end },
  { "SceneDeleteAgent", function() SceneDeleteAgent("yard", "Lamp") end },
}
for _, case in ipairs(mapperEdits) do
  OpenYard()
  local name, edit = case[1], case[2]
  local heard = {}
  handler.OnLampSeen = function(self, e)
    heard[#heard + 1] = "handler [" .. e.agentName .. "]"
    edit()
  end
  handler["On<AGENT>Seen"] = function(self, e) heard[#heard + 1] = "handler <AGENT>" end
  InputMapperClear(mapper)
  InputMapperAddEvent(mapper, 70, 0, "On<AGENT>Seen")
  InputMapperAddEvent(mapper, 70, 0, "On<AGENT>Seen")
  InputMapperAddHandler(mapper, handler)
  Yield()
  InputMapperQueueEvent(70, 0, "Lamp")
  Yield()
  InputMapperQueueEvent(70, 0, "Lamp")
  Yield()
  show(name .. ": " .. table.concat(heard, ", "))
  InputMapperRemoveHandler(mapper, handler)
  InputMapperDeactivate(mapper)
end
EngineQuit()
