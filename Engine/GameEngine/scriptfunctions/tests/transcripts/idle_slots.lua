-- scripttest: --frames 2 --engine-channels
-- The idle slot defaults functions: a slot's defaults fetched by key from a
-- parent of the preferences (the same object each time, bound to the stored
-- value), the setters with the transition and style words in any case,
-- unknown words, objects that are no slot defaults, names that find nothing
-- and slots beyond the writer's ten.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

local background = IdleGetSlotDefaults("Idle Defaults: Background Slot")
local slot = IdleGetSlotDefaults("Idle Defaults: Idle Slot 1")
show("background:", TypeName(background), IsScriptObject(background))
show("slot 1:", TypeName(slot), rawequal(slot, IdleGetSlotDefaults("Idle Defaults: Idle Slot 1")))
show("slot 10:", TypeName(IdleGetSlotDefaults("Idle Defaults: Idle Slot 10")))
show("slot 11:", IdleGetSlotDefaults("Idle Defaults: Idle Slot 11"))
show("slot 0:", IdleGetSlotDefaults("Idle Defaults: Idle Slot 0"))
show("no name:", IdleGetSlotDefaults())
show("another key:", IdleGetSlotDefaults("Timed Text Min Seconds"))

show("priority:", select('#', IdleSetSlotDefaultsBasePriority(slot, 40)))
show("name:", select('#', IdleSetSlotDefaultsFriendlyName(slot, "Leaning")))
show("style OUT Linear:", select('#', IdleSetSlotDefaultsTransitionStyle(slot, "OUT", "Linear")))
show("style transition immediate:", select('#', IdleSetSlotDefaultsTransitionStyle(slot, "transition", "immediate")))
show("style In EASE:", select('#', IdleSetSlotDefaultsTransitionStyle(slot, "In", "EASE")))
show("time in 0:", select('#', IdleSetSlotDefaultsTransitionTime(slot, "in", 0)))
show("time out 1.5:", select('#', IdleSetSlotDefaultsTransitionTime(slot, "out", 1.5)))
show("unknown transition:", select('#', IdleSetSlotDefaultsTransitionStyle(slot, "middle", "ease")))
show("unknown style:", select('#', IdleSetSlotDefaultsTransitionStyle(slot, "out", "bounce")))
show("unknown time word:", select('#', IdleSetSlotDefaultsTransitionTime(slot, "between", 2)))
show("nil defaults:", select('#', IdleSetSlotDefaultsBasePriority(nil, 3)))
show("a number:", select('#', IdleSetSlotDefaultsBasePriority(3, 3)))
show("a symbol:", select('#', IdleSetSlotDefaultsFriendlyName(StringToSymbol("x"), "y")))
show("a table:", select('#', IdleSetSlotDefaultsTransitionTime({}, "in", 1)))
show("still the same:", rawequal(slot, IdleGetSlotDefaults("idle defaults: idle slot 1")))
