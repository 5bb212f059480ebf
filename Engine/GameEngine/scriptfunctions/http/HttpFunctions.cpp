// The HTTP group: GET and POST requests, plain or OAuth-signed, either
// waiting (the calling thread sleeps until the response is in and resumes
// with it as one string) or asynchronous (the response goes to a named
// global function later), and JSON both ways. A request that gets no
// response gives nil in place of the text (the function gets no argument),
// so an empty body stays "", with one "ScriptError" line naming the cause.
// Transfers run side by side on the HTTP workers, never on the main thread.

#include <memory>

#include "core/console/ConsoleBase.h"
#include "core/memory/TempHeap.h"
#include "lua.h"
#include "script/bindings/ScriptBindingEntry.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "services/http/HttpRequest.h"
#include "services/json/JsonToLua.h"
#include "services/json/LuaToJson.h"

namespace {

// The settings a signed request needs, read here on the main thread; when
// the request may not be signed it gets none, and the reason becomes its
// failure.
void AddSigningSettings(HttpRequest& request)
{
    auto settings = std::make_shared<HttpOAuthSettings>();
    if (!HttpOAuthSettings::Read(*settings)) {
        request.mSigningRefusal = "not signed: the online settings are missing";
        return;
    }
    const String reason = HttpOAuth::RefusalReason(*settings, request.mUrl);
    if (!reason.empty()) {
        request.mSigningRefusal = "not signed: " + reason;
        return;
    }
    request.mpOAuth = std::move(settings);
}

int WaitForRequest(lua_State* L, HttpMethod method, bool isSigned)
{
    ScriptFunctionFrame frame(L);
    HttpRequest request;
    request.mUrl = frame.Text(1);
    request.mMethod = method;
    request.mSigned = isSigned ? 1 : 0;
    const int numberAt = method == eHttpPost ? 3 : 2;
    if (method == eHttpPost)
        request.mBody = frame.Text(2);
    if (frame.Has(numberAt) && !lua_isnil(L, numberAt))
        request.mNumber = frame.StoredInt(numberAt);
    frame.Clear();
    if (!TempHeap::HasBlock() || frame.Refused()) {
        lua_pushnil(L);
        return frame.Return();
    }
    // Outside a thread that can sleep there is nobody to wake: no request.
    if (!frame.CanWait()) {
        ConsolePrintf(0, "ScriptError", "%s: no request: the call is not made from a script thread that can wait\n",
                      frame.FunctionName());
        lua_pushnil(L);
        return frame.Return();
    }
    if (isSigned)
        AddSigningSettings(request);
    // A refused signed request still wakes the thread, with nil.
    auto* handler = new HttpGetSleepHandler(std::move(request));
    ScriptManager::SleepOnHandler(ScriptFunctionFrame::CurrentThread(), handler);
    handler->Start();
    return frame.Yield();
}

int StartRequest(lua_State* L, HttpMethod method, bool isSigned)
{
    ScriptFunctionFrame frame(L);
    auto record = std::make_shared<HttpAsyncRequest>();
    record->mRequest.mUrl = frame.Text(1);
    record->mRequest.mMethod = method;
    record->mRequest.mSigned = isSigned ? 1 : 0;
    record->mCallbackName = frame.Text(2);
    if (frame.Has(3) && !lua_isnil(L, 3))
        record->mRequest.mNumber = frame.StoredInt(3);
    if (method == eHttpPost)
        record->mRequest.mBody = frame.Text(4);
    frame.Clear();
    if (frame.Refused())
        return frame.Return();
    if (isSigned)
        AddSigningSettings(record->mRequest);
    HttpAsyncRequest::Start(std::move(record));
    return frame.Return();
}

int HttpGetAndWait(lua_State* L)
{
    return WaitForRequest(L, eHttpGet, false);
}
int HttpSignedGetAndWait(lua_State* L)
{
    return WaitForRequest(L, eHttpGet, true);
}
int HttpPostAndWait(lua_State* L)
{
    return WaitForRequest(L, eHttpPost, false);
}
int HttpSignedPostAndWait(lua_State* L)
{
    return WaitForRequest(L, eHttpPost, true);
}
int HttpGetAsync(lua_State* L)
{
    return StartRequest(L, eHttpGet, false);
}
int HttpSignedGetAsync(lua_State* L)
{
    return StartRequest(L, eHttpGet, true);
}
int HttpPostAsync(lua_State* L)
{
    return StartRequest(L, eHttpPost, false);
}
int HttpSignedPostAsync(lua_State* L)
{
    return StartRequest(L, eHttpPost, true);
}

int HttpToJson(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    if (!frame.Has(1))
        lua_pushnil(L);
    const String text = LuaToJson().ToJson(L, 1);
    frame.Clear();
    lua_pushlstring(L, text.data(), text.size());
    return frame.Return();
}

int HttpParseJson(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String text = frame.Text(1);
    frame.Clear();
    if (text.empty()) {
        lua_pushnil(L);
        ConsolePrintf(0, nullptr, "Error parsing JSON, empty or null string\n");
    }
    JsonToLua parser(L);
    if (!parser.Parse(text)) {
        frame.Clear();
        lua_pushnil(L);
        ConsolePrintf(0, nullptr, "%s", parser.GetError().c_str());
    }
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupHttp);

ScriptBindingEntry sHttpGetAndWait(sGroup, &HttpGetAndWait, "HttpGetAndWait");
ScriptBindingEntry sHttpSignedGetAndWait(sGroup, &HttpSignedGetAndWait, "HttpSignedGetAndWait");
ScriptBindingEntry sHttpPostAndWait(sGroup, &HttpPostAndWait, "HttpPostAndWait");
ScriptBindingEntry sHttpSignedPostAndWait(sGroup, &HttpSignedPostAndWait, "HttpSignedPostAndWait");
ScriptBindingEntry sHttpGetAsync(sGroup, &HttpGetAsync, "HttpGetAsync");
ScriptBindingEntry sHttpSignedGetAsync(sGroup, &HttpSignedGetAsync, "HttpSignedGetAsync");
ScriptBindingEntry sHttpPostAsync(sGroup, &HttpPostAsync, "HttpPostAsync");
ScriptBindingEntry sHttpSignedPostAsync(sGroup, &HttpSignedPostAsync, "HttpSignedPostAsync");
ScriptBindingEntry sHttpToJson(sGroup, &HttpToJson, "HttpToJson");
ScriptBindingEntry sHttpParseJson(sGroup, &HttpParseJson, "HttpParseJson");

} // namespace
