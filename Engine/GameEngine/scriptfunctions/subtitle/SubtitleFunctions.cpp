// Reading, steering and showing the subtitles of playing lines.

#include "scriptfunctions/subtitle/SubtitleFunctions.h"

#include <string>

#include "acting/maps/ActorAgentMapper.h"
#include "animation/controllers/PlaybackController.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/text/LineText.h"
#include "localization/names/TextOptions.h"
#include "localization/subtitles/Subtitle.h"
#include "lua.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "scene/agents/Agent.h"
#include "script/values/LUAFunction.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// Answers script calls about subtitles, each found by the id in argument 1. Arguments are read
// first, then the stack is cleared, then results are pushed, so that no argument is left among
// them. The text functions go through ReadArg and ReadLine and end in PushText, while those about
// playback get the subtitle's controller from ControllerArg. The callback setters take a function
// name instead of an id and replace the content of a list that belongs to the Subtitle class, not
// to one subtitle.
Subtitle* SubtitleArg(const ScriptFunctionFrame& frame)
{
    return Subtitle::FindByID(frame.Int(1));
}

// The words of a subtitle's line: the classic record when it loads, else
// the node-graph line found again by its id, read for the localization of
// the database that holds it. False when neither loads.
struct LineWords {
    String mText;
    String mPrefix;
};

// Writes to `out` only once a line has been found, so after a false return the caller's words are
// as they were. Callers here pass fresh ones and rely on that to answer "".
bool ReadLine(Subtitle& subtitle, LineWords& out)
{
    Handle<LanguageResource> classic = subtitle.GetLanguageResource();
    if (const LanguageResource* line = classic.GetObject()) {
        out.mText = line->GetText();
        out.mPrefix = line->GetPrefix();
        return true;
    }
    Handle<LanguageRes> nodeGraph = subtitle.GetLanguageRes();
    const LanguageRes* held = nodeGraph.GetObject();
    if (!held)
        return false;
    // The loaded resource serves only to give the id. The search by that id also yields the
    // database, whose active localization selects both text and prefix, so the line is of no use
    // without it.
    LanguageDB* db = nullptr;
    const LanguageRes* line = LanguageDB::FindLanguageRes(held->mID, &db, true);
    if (!line || !db)
        return false;
    const LocalizeInfo& info = db->GetActiveLocalizeInfo();
    out.mText = line->GetText(info);
    out.mPrefix = line->GetPrefix(info);
    return true;
}

// The subtitle of argument 1 read into `words`; the frame's stack is cleared.
bool ReadArg(ScriptFunctionFrame& frame, LineWords& words)
{
    // The id has to be taken before the stack is cleared; the subtitle pointer does not depend on
    // the stack afterwards.
    Subtitle* subtitle = SubtitleArg(frame);
    frame.Clear();
    return subtitle && ReadLine(*subtitle, words);
}

// Call this after the frame is cleared, so the text is the only result. The length is passed
// along, so the text is not cut at an embedded zero byte.
int PushText(const ScriptFunctionFrame& frame, const String& text)
{
    lua_pushlstring(frame.L(), text.c_str(), text.size());
    return frame.Return();
}

Ptr<PlaybackController> ControllerArg(ScriptFunctionFrame& frame)
{
    Subtitle* subtitle = SubtitleArg(frame);
    frame.Clear();
    return subtitle ? subtitle->GetController() : Ptr<PlaybackController>();
}

// Argument 1 names the function that becomes the list's only entry.
int SetOnlyCallback(lua_State* L, Callbacks& list)
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    frame.Clear();
    // Clearing first is what makes this a replacement: setting "A" and then "B" leaves only "B" in
    // the list.
    list.Clear();
    if (auto* callback = new LUAFunction(name))
        list.Add(callback);
    return frame.Return();
}

} // namespace

int SubtitleGetText(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    LineWords words;
    // The result can be ignored: a failed read leaves the text empty.
    ReadArg(frame, words);
    // Works on the copy in `words`, so the option does not alter the line's own text.
    ApplyDirectorsCommentsOption(words.mText);
    return PushText(frame, words.mText);
}

int SubtitleGetTextComments(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    LineWords words;
    ReadArg(frame, words);
    DCArray<String> comments;
    // Takes the text as read, without the director's comments option that SubtitleGetText applies.
    dialog_text::ExtractBracketedText(words.mText, comments, "[", "]");
    String joined;
    // The separator goes before each piece but the first: pieces p and q give "p, q", a single
    // piece stands alone and none gives "".
    for (int i = 0; i < comments.GetSize(); ++i) {
        if (i > 0)
            joined += ", ";
        joined += comments[i];
    }
    return PushText(frame, joined);
}

int SubtitleGetPrefix(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    LineWords words;
    ReadArg(frame, words);
    return PushText(frame, words.mPrefix);
}

int SubtitleGetAgentName(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    LineWords words;
    // The line's prefix serves as the actor name to map; the mapper is not asked when the read
    // fails.
    const String agent = ReadArg(frame, words) ? ActorAgentMapper::ActorToAgent(words.mPrefix) : String();
    return PushText(frame, agent);
}

int SubtitleGetLangResID(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Subtitle* subtitle = SubtitleArg(frame);
    frame.Clear();
    String id;
    if (subtitle) {
        // Only the node-graph handle is asked, so the answer is "" when it does not load, even if
        // the classic record would. The id goes out as decimal text: 1234 becomes "1234".
        Handle<LanguageRes> line = subtitle->GetLanguageRes();
        if (const LanguageRes* loaded = line.GetObject())
            id = String(std::to_string(loaded->mID).c_str());
    }
    return PushText(frame, id);
}

int SubtitleGetDlgInstanceID(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Subtitle* subtitle = SubtitleArg(frame);
    frame.Clear();
    // An instance id of -1 means none and gives nil, as an unknown subtitle does; 0 is passed on
    // as a number.
    if (subtitle && subtitle->GetDlgInstanceID() != -1)
        lua_pushinteger(L, subtitle->GetDlgInstanceID());
    else
        lua_pushnil(L);
    return frame.Return();
}

int SubtitleGetController(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<PlaybackController> controller = ControllerArg(frame);
    PushControllerToLua(L, controller.get());
    return frame.Return();
}

int SubtitleGetContribution(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<PlaybackController> controller = ControllerArg(frame);
    // 0 stands for an unknown subtitle and a missing controller alike, so a script cannot tell
    // these from a line whose contribution is 0.
    lua_pushnumber(L, controller ? controller->mEffectiveContribution : 0.0f);
    return frame.Return();
}

int SubtitleGetLength(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<PlaybackController> controller = ControllerArg(frame);
    lua_pushnumber(L, controller ? controller->GetLength() : 0.0f);
    return frame.Return();
}

int SubtitleAdvanceToEnd(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Subtitle* subtitle = SubtitleArg(frame);
    frame.Clear();
    if (subtitle)
        subtitle->AdvanceToEnd();
    return frame.Return();
}

int AdvanceActiveSubtitles(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // Reads no arguments, but still drops those given so they do not come back as results. Which
    // subtitle to advance is left to the Subtitle class.
    frame.Clear();
    Subtitle::AdvanceSoonestEnding();
    return frame.Return();
}

int SubtitleBindDisplayAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Subtitle* subtitle = SubtitleArg(frame);
    // Read before the clear, like the id, because it also comes from the stack.
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 2);
    frame.Clear();
    if (subtitle && agent)
        subtitle->BindDisplayAgent(agent.get());
    return frame.Return();
}

int SubtitleUnbindDisplayAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Subtitle* subtitle = SubtitleArg(frame);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 2);
    frame.Clear();
    // Each step gives null when the one before found nothing, so an agent without a node or a text
    // object is left alone. The link is cut on the agent's text object, not through the subtitle.
    Node* node = subtitle && agent ? agent->GetNode() : nullptr;
    if (RenderObject_Text* text = node ? node->GetObjData<RenderObject_Text>(Symbol(), false) : nullptr)
        text->SetPlaybackController(nullptr);
    return frame.Return();
}

int SubtitleSetCreateCallback(lua_State* L)
{
    // No id is involved: argument 1 is the function name, and the other three lists keep their
    // callbacks.
    return SetOnlyCallback(L, Subtitle::GetCreateCallbacks());
}

int SubtitleSetDestroyCallback(lua_State* L)
{
    return SetOnlyCallback(L, Subtitle::GetDestroyCallbacks());
}

int SubtitleSetBeginSequenceCallback(lua_State* L)
{
    return SetOnlyCallback(L, Subtitle::GetBeginSequenceCallbacks());
}

int SubtitleSetEndSequenceCallback(lua_State* L)
{
    return SetOnlyCallback(L, Subtitle::GetEndSequenceCallbacks());
}
