-- scripttest: --frames 300
-- The save and load functions: runtime sets by name, saves under a name and
-- under the next numbered name, the console platforms' members, a load that
-- finds no save and one cancelled in its frame (the game runs on), then a
-- restore: the scripts end, and the script the save names reopens the yard
-- with the hero where it was saved and the runtime set as it was
-- (save_load.data/save_restored.lua).
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

function Opened() show("yard open") end
SceneOpen("yard", "Opened")
Yield()
Yield()

local quest = SaveLoadGetRuntimeProperties("quest.prop")
show("runtime set made:", quest ~= nil)
show("the same set by name:", SaveLoadGetRuntimeProperties("quest.prop") == quest)
show("no name:", SaveLoadGetRuntimeProperties(""))
-- The hero's runtime set: what saves keep of the hero.
local kHeroState = '"hero:yard.scene" Runtime Properties'
local hero = SaveLoadGetRuntimeProperties(kHeroState)
show("the hero's gold from its scene:", hero["Gold"])

show("SaveGame:", SaveGame("saves\\first.txt"))
show("without image:", SaveGame("second", false))
show("no name:", SaveGame(""))
show("numbered:", SaveGameIncremental("Chapter 1"))
show("numbered again:", SaveGameIncremental("saves/Chapter 1 - 01.save"))
show("numbered, no name:", "[" .. SaveGameIncremental("") .. "]")
show("image of a save without one:", GetSaveGameImage("second"))
show("image of no save:", GetSaveGameImage("nothing"))
show("space:", SaveLoadHasAvailableSpace(1e9, 5))
show("banner:", SaveLoadCreateBanner())
show("message:", "[" .. SaveLoadGetSystemWriteOpUnderwayMessage() .. "]")
show("display name keeps its arguments:", SaveLoadSetSaveDisplayName("a", 2))
show("pre and post save:", SaveLoadPreSave(1), SaveLoadPostSave(2))
show("image keeps its arguments:", CacheSaveGameImage("x"))

LoadGame("nothing")
Yield()
Yield()
show("a missing save: the game runs on,", SceneIsActive("yard"))
LoadGame("second")
NewGame("")
Yield()
Yield()
show("a cancelled load: the game runs on,", SceneIsActive("yard"))
LoadGame("")
Yield()
show("an empty load changes nothing,", SceneIsActive("yard"))

-- The state to restore, then changed.
PhysicsMoveAgentToByTime("hero", {x = 0, y = 0, z = 5}, 0, true, false)
Yield()
Yield()
hero["Gold"] = 30
ScriptManagerSetCurrentScriptName("save_restored.lua")
show("saved:", SaveGame("restore me"))
PhysicsMoveAgentToByTime("hero", {x = 7, y = 0, z = 0}, 0, true, false)
Yield()
Yield()
hero["Gold"] = 99
show("the hero's gold now:", hero["Gold"])
LoadGame("restore me")
show("loading; this script ends at the next frame")
Yield()
show("never printed")
