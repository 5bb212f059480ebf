// Parses arbitrary bytes as JSON into the script state, writes what it got
// back as JSON and parses that again; the flat-object reader reads the same
// bytes.
#include <cstddef>
#include <cstdint>

#include "core/thread/Thread.h"
#include "lua.h"
#include "script/ScriptManager.h"
#include "services/json/JsonKeyValueSet.h"
#include "services/json/JsonToLua.h"
#include "services/json/LuaToJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool sStarted = false;
    if (!sStarted) {
        Thread::RecordMainThread();
        ScriptManager::Initialize();
        sStarted = true;
    }
    lua_State* L = ScriptManager::GetState();
    const String text(reinterpret_cast<const char*>(data), size);
    const int top = lua_gettop(L);
    JsonToLua parser(L);
    if (parser.Parse(text)) {
        LuaToJson writer;
        const String again = writer.ToJson(L, -1);
        JsonToLua second(L);
        second.Parse(again);
    }
    lua_settop(L, top);
    JsonKeyValueSet set(text);
    String out;
    set.GetString("oauth_verifier", out);
    return 0;
}
