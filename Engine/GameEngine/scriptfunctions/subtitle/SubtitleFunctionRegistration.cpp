// The subtitle group in its published order: each entry goes to the head of
// its group, so one file keeps them in the order they are made.

#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/subtitle/SubtitleFunctions.h"

namespace {

// Publishes the subtitle functions to scripts by building one static entry for each, pairing a
// function with the name Lua calls it by. Statics of one source file are built from top to bottom,
// so the group reference has to stay above the entries that use it, and moving an entry changes
// its place in the group. Nothing here runs later; the work is done during static initialization.
ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupSubtitle);

// Made first, so each later entry goes in ahead of it and it ends up behind all the others made
// here.
ScriptBindingEntry sSubtitleGetText(sGroup, &SubtitleGetText, "SubtitleGetText");
ScriptBindingEntry sSubtitleGetTextComments(sGroup, &SubtitleGetTextComments, "SubtitleGetTextComments");
ScriptBindingEntry sSubtitleGetPrefix(sGroup, &SubtitleGetPrefix, "SubtitleGetPrefix");
ScriptBindingEntry sSubtitleGetAgentName(sGroup, &SubtitleGetAgentName, "SubtitleGetAgentName");
ScriptBindingEntry sSubtitleGetLangResID(sGroup, &SubtitleGetLangResID, "SubtitleGetLangResID");
ScriptBindingEntry sSubtitleGetDlgInstanceID(sGroup, &SubtitleGetDlgInstanceID, "SubtitleGetDlgInstanceID");
ScriptBindingEntry sSubtitleGetController(sGroup, &SubtitleGetController, "SubtitleGetController");
ScriptBindingEntry sSubtitleGetContribution(sGroup, &SubtitleGetContribution, "SubtitleGetContribution");
ScriptBindingEntry sSubtitleGetLength(sGroup, &SubtitleGetLength, "SubtitleGetLength");
ScriptBindingEntry sSubtitleAdvanceToEnd(sGroup, &SubtitleAdvanceToEnd, "SubtitleAdvanceToEnd");
// The one name here that does not start with "Subtitle"; it takes no subtitle id either.
ScriptBindingEntry sAdvanceActiveSubtitles(sGroup, &AdvanceActiveSubtitles, "AdvanceActiveSubtitles");
ScriptBindingEntry sSubtitleBindDisplayAgent(sGroup, &SubtitleBindDisplayAgent, "SubtitleBindDisplayAgent");
ScriptBindingEntry sSubtitleUnbindDisplayAgent(sGroup, &SubtitleUnbindDisplayAgent, "SubtitleUnbindDisplayAgent");
ScriptBindingEntry sSubtitleSetCreateCallback(sGroup, &SubtitleSetCreateCallback, "SubtitleSetCreateCallback");
ScriptBindingEntry sSubtitleSetDestroyCallback(sGroup, &SubtitleSetDestroyCallback, "SubtitleSetDestroyCallback");
ScriptBindingEntry sSubtitleSetBeginSequenceCallback(sGroup, &SubtitleSetBeginSequenceCallback,
                                                     "SubtitleSetBeginSequenceCallback");
// Made last, so of these entries it is the nearest to the head of the group.
ScriptBindingEntry sSubtitleSetEndSequenceCallback(sGroup, &SubtitleSetEndSequenceCallback,
                                                   "SubtitleSetEndSequenceCallback");

} // namespace
