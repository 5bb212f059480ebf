-- scripttest: --frames 150
-- The subtitle functions on the lines of a chore: the text with its
-- bracketed directions stripped, the comments of two bracketed sections
-- joined, the prefix and speaking agent, the node-graph line (no classic
-- record), no dialog instance (nil), the controller, contribution and length,
-- display agents, a callback set twice, a line with no words to show, a
-- line cut short, and ids no subtitle has.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

SceneOpen("yard", "Opened")
function Opened() end
Yield()
-- The dialog's language database is loaded with the dialog.
show("the dialog's lines are loaded:", DlgRun("talk", "nobody"))

function FirstCreate(id) show("the first create callback: never called") end
function Created(id)
  show("created: text", "\"" .. SubtitleGetText(id) .. "\"")
  show("  comments", "\"" .. SubtitleGetTextComments(id) .. "\"")
  show("  prefix", SubtitleGetPrefix(id), "agent", SubtitleGetAgentName(id), "line", SubtitleGetLangResID(id))
  show("  dialog instance", SubtitleGetDlgInstanceID(id))
  local controller = SubtitleGetController(id)
  show("  controller", type(controller), "contribution", SubtitleGetContribution(id), "length",
       SubtitleGetLength(id))
  SubtitleBindDisplayAgent(id, "Board")
  SubtitleUnbindDisplayAgent(id, "Board")
  SubtitleBindDisplayAgent(id, "Board")
  Shown = id
end
function Destroyed(id) show("destroyed:", "\"" .. SubtitleGetText(id) .. "\"") end
function SequenceBegins(id) show("a sequence begins") end
function SequenceEnds(id) show("a sequence ends") end

print("-- a callback set twice: only the second is called")
SubtitleSetCreateCallback("FirstCreate")
SubtitleSetCreateCallback("Created")
SubtitleSetDestroyCallback("Destroyed")
SubtitleSetBeginSequenceCallback("SequenceBegins")
SubtitleSetEndSequenceCallback("SequenceEnds")

print("-- line 1 shows, line 2 has no words: no create or destroy for it")
local controller = ChorePlay("speak")
ControllerWait(controller)
show("the chore has ended; its controller goes")
ControllerKill(controller)
Yield()

print("-- cut short: the line ends at its next update")
Shown = nil
controller = ChorePlay("speak")
while not Shown do Yield() end
SubtitleAdvanceToEnd(Shown)
Yield()
Yield()
show("two frames after the cut")
AdvanceActiveSubtitles()

print("-- ids no subtitle has")
for _, id in ipairs({0, -1, 123456.9}) do
  show(id, "\"" .. SubtitleGetText(id) .. "\"", "\"" .. SubtitleGetTextComments(id) .. "\"",
       "\"" .. SubtitleGetPrefix(id) .. "\"", "\"" .. SubtitleGetAgentName(id) .. "\"",
       "\"" .. SubtitleGetLangResID(id) .. "\"", SubtitleGetDlgInstanceID(id), SubtitleGetController(id),
       SubtitleGetContribution(id), SubtitleGetLength(id))
  SubtitleAdvanceToEnd(id)
  SubtitleBindDisplayAgent(id, "Board")
  SubtitleUnbindDisplayAgent(id, "Board")
end
print("-- the words of an agent")
TextSet("Board", "Plain words")
TextSet("Nobody", "no agent")
for _, agent in ipairs(SceneGetAgents("yard")) do
  local words = agent.mProps and agent.mProps["Text String"]
  if words ~= nil then show("the board's words:", words) end
end
show("done")
EngineQuit()
