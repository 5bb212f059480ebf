-- scripttest: --frames 4 --engine-channels
-- The acting functions: actors to agents without a map, agent names passed
-- back, the style-idle switches, and a mood group's idle replaced in the
-- loaded style guide (default group, alternate mood name, failures).
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

show("actor without a map:", "[" .. ActorToAgent("Keeper") .. "]")
show("actor missing:", "[" .. ActorToAgent() .. "]")
show("agent to actor:", AgentToActor("Keeper"))
show("agent to actor, nothing:", select('#', AgentToActor()))
show("agent to actor, two:", AgentToActor("a", 2))
show("persistent:", select('#', StyleIdleUsePersistentBehavior("ignored")))
show("manual off:", select('#', StyleIdleSetManualControl(false)))
show("manual on:", select('#', StyleIdleSetManualControl(true)))
StyleIdleSetManualControl(false)

show("default group:", StyleGuideSetMoodGroupIdle("Keeper", "Calm", "", "breath.anm"))
show("named group, any case:", StyleGuideSetMoodGroupIdle("Keeper.style", "calm", "SEATED", "breath.anm"))
show("alternate mood name:", StyleGuideSetMoodGroupIdle("Keeper", "cheerful", "", "breath.anm"))
show("unknown group:", StyleGuideSetMoodGroupIdle("Keeper", "Calm", "Standing", "breath.anm"))
show("unknown mood:", StyleGuideSetMoodGroupIdle("Keeper", "Angry", "", "breath.anm"))
show("missing animation:", StyleGuideSetMoodGroupIdle("Keeper", "Calm", "", "nothing.anm"))
show("missing guide:", StyleGuideSetMoodGroupIdle("Nobody", "Calm", "", "breath.anm"))
