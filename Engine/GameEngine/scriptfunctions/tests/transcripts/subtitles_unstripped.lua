-- scripttest: --frames 100
-- With "Strip director's comments" off a subtitle's text keeps its
-- bracketed directions; the comments are the same either way.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

SceneOpen("yard", "Opened")
function Opened() end
Yield()
DlgRun("talk", "nobody")
function Created(id)
  show("created: text", "\"" .. SubtitleGetText(id) .. "\"")
  show("  comments", "\"" .. SubtitleGetTextComments(id) .. "\"")
end
function Destroyed(id) show("destroyed:", "\"" .. SubtitleGetText(id) .. "\"") end
SubtitleSetCreateCallback("Created")
SubtitleSetDestroyCallback("Destroyed")
local controller = ChorePlay("speak")
ControllerWait(controller)
ControllerKill(controller)
Yield()
show("done")
EngineQuit()
