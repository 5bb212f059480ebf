-- scripttest: --frames 400
-- A chore edited while it plays, as a game's scripts do it (in the frame it
-- starts, from a thread woken at its end, once it is over): removing one of
-- its agents leaves the playing instance whole, which keeps its attachment
-- through a stop and plays to its end; one of its control curves removed
-- while a playback, or the sound one started, still samples them stays
-- until the chore is over, then goes (the longest curve shows in the length
-- the chore computes), and the chore plays again without it. Played while
-- the mixers' entries have run out, the chore binds nothing (keeping nothing
-- made for its values) and still plays to its end.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

SceneOpen("yard", "Opened")
function Opened() end
Yield()

print("-- the crate's agent removed in the frame the chore starts")
local lift = ChorePlay("lift")
local before = ChoreGetAgents("lift")
show("removed:", ChoreRemoveAgent("lift", "crate"))
local after = ChoreGetAgents("lift")
show("agents before:", before[0], before[1], "after:", after[0], after[1])
print("-- stopped and played again: the playback attaches the crate as it did")
ControllerStop(lift)
ControllerPlay(lift)
Yield()
print("-- curves removed while it plays, the sound's pitch among them, stay while it reads them")
ChoreResourceRemoveAnimatedValue("lift", 0, "Glow")
ChoreResourceRemoveAnimatedValue("lift", 0, "Sway")
ChoreResourceRemoveAnimatedValue("lift", 1, "pitch")
ChoreResourceRemoveAnimatedValue("lift", 0, "nothing of that name")
local function ComputedLength()
  ChoreSetLength("lift", 0)
  local length = ChoreGetLength("lift")
  ChoreSetLength("lift", 2)
  return length
end
show("the length its curves give:", ComputedLength())

local woken = false
ThreadStart(function()
  ControllerWait(lift)
  woken = true
  print("-- woken at its end: its time curve removed too")
  ChoreResourceRemoveAnimatedValue("lift", 0, "time")
  show("the length its curves give:", ComputedLength())
end)
local start = GetFrameNumber()
while ControllerIsPlaying(lift) do Yield() end
show("played to its end after", GetFrameNumber() - start, "frames; the waiter woke:", woken)
Yield()

print("-- over: the curves are gone, and the chore plays again without them")
show("the length its curves give:", ComputedLength())
start = GetFrameNumber()
ChorePlayAndWait("lift")
show("played again in", GetFrameNumber() - start, "frames")

print("-- played while the mixers' entries have run out")
local taken = TestPoolRunDry("AnimationMixerValueInfo")
local dry = ChorePlay("lift")
show("entries taken:", taken > 0, "refilled:", TestPoolRefill("AnimationMixerValueInfo"))
start = GetFrameNumber()
ControllerWait(dry)
show("woken at its end after", GetFrameNumber() - start, "frames")
EngineQuit()
