// The HTTP group: GET and POST requests, plain or OAuth-signed, either
// waiting (the calling thread sleeps until the response is in and resumes
// with it as one string, "" on any failure) or asynchronous (the response
// goes to a named global function later), and JSON both ways. Transfers run
// on the default pool's worker, never on the main thread.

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

// The settings a signed request needs, read here on the main thread; null
// (with the reason on the console) when the request may not be signed.
std::shared_ptr<const HttpOAuthSettings> SigningSettings(const String& url)
{
    auto settings = std::make_shared<HttpOAuthSettings>();
    if (!HttpOAuthSettings::Read(*settings))
        return nullptr;
    const String reason = HttpOAuth::RefusalReason(*settings, url);
    if (!reason.empty()) {
        ConsolePrintf(0, "ScriptError", "Signed HTTP request refused: %s\n", reason.c_str());
        return nullptr;
    }
    return settings;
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
        request.mNumber = frame.Int(numberAt);
    frame.Clear();
    if (!TempHeap::HasBlock()) {
        lua_pushnil(L);
        return frame.Return();
    }
    // Outside a thread that can sleep there is nobody to wake: no request.
    if (!frame.CanWait()) {
        lua_pushstring(L, "");
        return frame.Return();
    }
    if (isSigned)
        request.mpOAuth = SigningSettings(request.mUrl);
    // A refused signed request still wakes the thread, with "".
    auto* handler = new HttpGetSleepHandler(std::move(request));
    ScriptManager::SleepOnHandler(ScriptFunctionFrame::CurrentThread(), handler);
    handler->Start();
    return frame.Yield();
}

int StartRequest(lua_State* L, HttpMethod method, bool isSigned)
{
    ScriptFunctionFrame frame(L);
    auto record = std::make_unique<HttpAsyncRequest>();
    record->mRequest.mUrl = frame.Text(1);
    record->mRequest.mMethod = method;
    record->mRequest.mSigned = isSigned ? 1 : 0;
    record->mCallbackName = frame.Text(2);
    if (frame.Has(3) && !lua_isnil(L, 3))
        record->mRequest.mNumber = frame.Int(3);
    if (method == eHttpPost)
        record->mRequest.mBody = frame.Text(4);
    frame.Clear();
    if (isSigned)
        record->mRequest.mpOAuth = SigningSettings(record->mRequest.mUrl);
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
