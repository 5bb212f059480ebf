-- scripttest: --frames 10
-- An agent's AnimOrChore key from scripts: CameraSetNavChore stores a chore,
-- a name written to the key chooses by its extension, a resource table
-- written to it stores that resource, and the key reads back as the chore in
-- use (nil when nothing can be played).
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

SceneOpen("set", "Opened")
function Opened() show("set open") end
Yield()

local hero = SceneGetAgents("set")[1]
local key = "NavCam - Animation"
show("before:", hero.mProps[key])
CameraSetNavChore(hero, "walk.chore")
local walk = hero.mProps[key]
show("after CameraSetNavChore:", TypeName(walk), walk == hero.mProps[key])
hero.mProps[key] = "talk.chore"
local talk = hero.mProps[key]
show("a chore's name:", TypeName(talk), talk ~= walk)
hero.mProps[key] = walk
show("a resource table:", hero.mProps[key] == walk)
hero.mProps[key] = "talk.CHORE"
show("an extension in capitals:", hero.mProps[key])
hero.mProps[key] = "talk.chore"
hero.mProps[key] = "missing.anm"
show("an animation that cannot load:", hero.mProps[key])
CameraSetNavChore(hero, "talk.chore")
show("set again:", hero.mProps[key] == talk)
EngineQuit()
