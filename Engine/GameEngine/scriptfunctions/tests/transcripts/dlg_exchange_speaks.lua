-- scripttest: --frames 200
-- A node-graph exchange without a chore of its own speaks its lines: the
-- chore made for it plays each line in turn on its speaker, the voice on
-- the line's controller (the voice's priority and length) and the line's
-- subtitle shown while it plays, tagged with the dialog's instance; a
-- speaker without an agent speaks from the scene.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

SceneOpen("yard", "Opened")
function Opened() end
Yield()

function Created(id)
  local controller = SubtitleGetController(id)
  show("shown:", "\"" .. SubtitleGetText(id) .. "\"", "prefix", SubtitleGetPrefix(id), "line",
       SubtitleGetLangResID(id))
  show("  the run's line:", SubtitleGetDlgInstanceID(id) == Run, "contribution", SubtitleGetContribution(id))
  show("  controller priority", ControllerGetPriority(controller), "length", ControllerGetLength(controller))
end
function Destroyed(id) show("gone:", "\"" .. SubtitleGetText(id) .. "\"") end
function ExchangeBegins(dlg, node, id, count) show("the exchange begins") end
function ExchangeEnds(dlg, node, id, count) show("the exchange ends") end
SubtitleSetCreateCallback("Created")
SubtitleSetDestroyCallback("Destroyed")
DlgSetCallbackNodeBegin("ExchangeBegins", "exchange")
DlgSetCallbackNodeEnd("ExchangeEnds", "exchange")

local start = GetFrameNumber()
Run = DlgRun("talk", "say")
show("running:", DlgIsRunning(Run), "a controller:", type(DlgGetCurPlaybackController(Run)))
DlgWait(Run)
show("the dialog is over, after more than a second:", GetFrameNumber() - start > 30)
EngineQuit()
