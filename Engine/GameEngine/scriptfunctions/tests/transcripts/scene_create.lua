-- scripttest: --frames 2
-- SceneCreate without its agent properties, or with a name that climbs out
-- of the game's folders, writes nothing and answers false.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

show("default set missing:", SceneCreate("nomodule.scene"))
show("named set missing:", SceneCreate("sub\\nothing.scene", "missing.prop"))
show("climbing out:", SceneCreate("../outside.scene", "prefs.prop"))
show("climbing out:", SceneCreate("a\\..\\..\\outside.scene", "prefs.prop", true))
show("nothing written:", SceneFind("outside"))
EngineQuit()
