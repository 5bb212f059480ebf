-- scripttest: --frames 200 --engine-channels
-- The chore functions: playing with the default and a per-call remap,
-- waiting for the end, lengths, agents, attachments, and a chore that
-- cannot be loaded.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

SceneOpen("yard", "Opened")
function Opened() end
Yield()

show("length:", ChoreGetLength("duo"))
show("set 3:", ChoreSetLength("duo", 3), ChoreGetLength("duo"))
show("recomputed, keeping the longer:", ChoreSetLength("duo", -2), ChoreGetLength("duo"))
show("recomputed:", ChoreSetLength("duo", 0), ChoreGetLength("duo"))
show("recomputed, keeping the longer:", ChoreSetLength("duo.chore", -2), ChoreGetLength("duo"))

local agents = ChoreGetAgents("duo")
show("agents:", agents[0], agents[1], agents[2])

print("-- the default remap")
ChoreSetAgentRemap("hero", "Crate", "Sidekick", "Barrel")
show("played:", type(ChorePlay("duo")))
print("-- a per-call remap replaces it; the odd name at the end is left over")
show("played:", type(ChorePlay("duo", 5.9, "hero", "Barrel", "Sidekick")))
print("-- three arguments make no pair: the default remap")
show("played:", type(ChorePlay("duo", 5, "hero")))
print("-- an odd count empties the default remap")
ChoreSetAgentRemap("hero", "Crate", "Sidekick")
show("played:", type(ChorePlay("duo")))

print("-- waiting")
ChoreSetAgentRemap("hero", "Crate")
local start = GetFrameNumber()
show("ChorePlayAndWait gives", select('#', ChorePlayAndWait("duo")), "values")
show("woke after", GetFrameNumber() - start, "frames")

print("-- attachments (read back by the engine's tests)")
ChoreSetAttachmentAgent("duo", "HERO", "Barrel", "")
ChoreSetAttachmentPosition("duo", "hero", 1, 2, 3)
ChoreSetAttachmentRotation("duo", "hero", 0, 90, 0)
ChoreSetAttachmentQuaternion("duo", "hero", 0, 0, 0, 2)
ChoreSetAttachmentPreserveWorldPos("duo", "hero", false)
ChoreSetAttachmentLeaveAttached("duo", "hero", true)
ChoreSetAttachmentAgent("duo", "nobody", "Barrel", "")
ChoreResourceRemoveAnimatedValue("duo", 0, "contribution")
ChoreResourceRemoveAnimatedValue("duo", 7, "time")
ChoreForceLookAtConstraint("Crate", "duo", "head", -1)
ChoreAgentEnableRandomSFX("duo", "Crate")

print("-- a playing look-at pinned to its second constraint, then free again")
show("look-at playing:", type(ChorePlay("look")))
ChoreForceLookAtConstraint("Crate", "look.chore", "head:procedural look", 1)
ChoreForceLookAtConstraint("Crate", "look.chore", "head:procedural look", -1)
ChoreForceLookAtConstraint("Crate", "look.chore", "nothing", 1)

print("-- removing agents")
show("remove SIDEKICK:", ChoreRemoveAgent("duo", "SIDEKICK"))
show("remove nobody:", ChoreRemoveAgent("duo", "nobody"))
agents = ChoreGetAgents("duo")
show("agents:", agents[0], agents[1])

print("-- the chore a controller plays, and its root")
local played = ChorePlay("duo")
show("its chore's length:", ChoreGetLength(ControllerGetChore(played)), "its own root:",
     ControllerGetParent(played) == played, "priority:", ControllerGetPriority(played))
ControllerKill(played)

print("-- a chore that cannot be loaded")
show("ChorePlay:", ChorePlay("missing"))
start = GetFrameNumber()
show("ChorePlayAndWait gives", select('#', ChorePlayAndWait("missing")), "values after",
     GetFrameNumber() - start, "frames")
show("ChoreGetAgents:", ChoreGetAgents("missing"))
show("ChoreGetLength:", ChoreGetLength("missing"))
show("ChoreSetLength:", ChoreSetLength("missing", 2))
show("ChoreRemoveAgent:", ChoreRemoveAgent("missing", "hero"))
ChoreSetAttachmentAgent("missing", "hero", "Crate", "")
ChoreResourceRemoveAnimatedValue("missing", 0, "time")
ChoreAgentEnableRandomSFX("missing", "Crate")
EngineQuit()
