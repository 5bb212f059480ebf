/*
 * Builds Lua values straight from yajl's callbacks, leaving the finished root value on top of the
 * Lua stack. Each value is framed by BeforeValue and AfterValue, which supply an array index and
 * store the value in its parent table; a container does the same around its opening and closing.
 * mStates mirrors the open containers on the Lua stack, with eValueExpected above a container
 * whose key or index is already pushed. A callback returning false makes yajl stop.
 */
#include "services/json/JsonToLua.h"

#include <charconv>

#include <yajl/yajl_parse.h>

#include "core/text/Symbol.h"
#include "lua.h"
#include "script/values/PushToLua.h"

namespace {

JsonToLua* Self(void* context)
{
    return static_cast<JsonToLua*>(context);
}

int OnNull(void* context)
{
    JsonToLua* self = Self(context);
    if (!self->BeforeValue())
        return 0;
    lua_pushnil(self->mpL);
    return self->AfterValue();
}

int OnBoolean(void* context, int value)
{
    JsonToLua* self = Self(context);
    if (!self->BeforeValue())
        return 0;
    lua_pushboolean(self->mpL, value);
    return self->AfterValue();
}

int OnNumber(void* context, const char* text, size_t length)
{
    JsonToLua* self = Self(context);
    if (!self->BeforeValue())
        return 0;
    double value = 0.0;
    // Reads exactly the given bytes, which have no terminating NUL, and ignores the locale. An
    // out-of-range number such as 1e999 leaves the 0.0.
    std::from_chars(text, text + length, value);
    lua_pushnumber(self->mpL, lua_Number(value));
    return self->AfterValue();
}

int OnString(void* context, const unsigned char* text, size_t length)
{
    JsonToLua* self = Self(context);
    if (!self->BeforeValue())
        return 0;
    self->PushSymbolOrText(text, length);
    return self->AfterValue();
}

int OnStartMap(void* context)
{
    return Self(context)->OpenContainer(JsonToLua::eInMap);
}

int OnMapKey(void* context, const unsigned char* text, size_t length)
{
    return Self(context)->PushKey(text, length);
}

int OnEnd(void* context)
{
    return Self(context)->CloseContainer();
}

int OnStartArray(void* context)
{
    return Self(context)->OpenContainer(JsonToLua::eInArray);
}

// With the raw number callback set, yajl passes every number as text, so integers and fractions
// share OnNumber. One OnEnd serves maps and arrays because closing only pops the state.
const yajl_callbacks kCallbacks = {
    &OnNull, &OnBoolean, nullptr, nullptr, &OnNumber, &OnString, &OnStartMap, &OnMapKey, &OnEnd, &OnStartArray, &OnEnd,
};

// "#symbol:" and hexadecimal digits (any count, wrapping at 64 bits).
bool ParseSymbolText(const unsigned char* text, size_t length, uint64_t& value)
{
    static constexpr char kPrefix[] = "#symbol:";
    constexpr size_t kPrefixLength = sizeof kPrefix - 1;
    if (length < kPrefixLength || String(reinterpret_cast<const char*>(text), kPrefixLength) != kPrefix)
        return false;
    value = 0;
    for (size_t i = kPrefixLength; i < length; ++i) {
        const unsigned char c = text[i];
        uint64_t digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Each digit shifts in four bits: "#symbol:1F" gives 1, then 1 * 16 + 15 = 31.
        value = (value << 4) | digit;
    }
    return true;
}

} // namespace

bool JsonToLua::Fail(const char* text)
{
    // The first message wins.
    if (mError.empty())
        mError = text;
    return false;
}

bool JsonToLua::BeforeValue()
{
    // Open tables and their pending keys stay on the Lua stack, so its use grows with nesting and
    // must be checked for each value.
    if (!lua_checkstack(mpL, 3))
        return Fail("JSON too deeply nested for the script stack\n");
    if (!mStates.empty() && mStates.back() == eInArray) {
        // The next index is the table's length plus one. A null stores nothing, so [1,null,2] puts
        // 2 at index 2.
        lua_pushnumber(mpL, lua_Number(lua_objlen(mpL, -1) + 1));
        mStates.push_back(eValueExpected);
    }
    return true;
}

bool JsonToLua::AfterValue()
{
    // Drops the eValueExpected of this value, which uncovers the container it belongs to. For the
    // root value that is eRoot, and nothing is stored.
    if (!mStates.empty())
        mStates.pop_back();
    // The stack holds table, key, value from -3 to -1; lua_settable pops the last two and leaves
    // the table on top for the next entry.
    if (!mStates.empty() && (mStates.back() == eInMap || mStates.back() == eInArray))
        lua_settable(mpL, -3);
    return true;
}

bool JsonToLua::PushSymbolOrText(const unsigned char* text, size_t length)
{
    uint64_t value = 0;
    if (ParseSymbolText(text, length, value))
        PushSymbolToLua(mpL, Symbol(value));
    else
        lua_pushlstring(mpL, reinterpret_cast<const char*>(text), length);
    return true;
}

bool JsonToLua::OpenContainer(State state)
{
    // Tested before anything is pushed; kMaxNesting containers may be open at once, and one more
    // fails.
    if (mDepth >= kMaxNesting)
        return Fail("JSON nested too deeply\n");
    if (!BeforeValue())
        return false;
    ++mDepth;
    lua_newtable(mpL);
    mStates.push_back(state);
    return true;
}

bool JsonToLua::CloseContainer()
{
    --mDepth;
    // Removes the container's own state; AfterValue then treats the finished table like any other
    // value of its parent.
    if (!mStates.empty())
        mStates.pop_back();
    return AfterValue();
}

bool JsonToLua::PushKey(const unsigned char* text, size_t length)
{
    if (!lua_checkstack(mpL, 3))
        return Fail("JSON too deeply nested for the script stack\n");
    bool digits = true;
    uint32_t number = 0;
    for (size_t i = 0; i < length && digits; ++i) {
        digits = text[i] >= '0' && text[i] <= '9';
        // Unsigned arithmetic wraps at 32 bits: "42" gives 4 * 10 + 2, and "4294967295" becomes
        // -1. For a key with another character the number is discarded.
        number = number * 10u + uint32_t(text[i] - '0');
    }
    if (digits)
        lua_pushinteger(mpL, lua_Integer(int32_t(number)));
    else
        lua_pushlstring(mpL, reinterpret_cast<const char*>(text), length);
    mStates.push_back(eValueExpected);
    return true;
}

bool JsonToLua::Parse(const String& text)
{
    mError.clear();
    // The root is treated as a value already expected, so AfterValue has an entry to pop for it
    // too.
    mStates.assign({eRoot, eValueExpected});
    mDepth = 0;
    yajl_handle parser = yajl_alloc(&kCallbacks, nullptr, this);
    if (!parser)
        return Fail("Out of memory for the JSON parser\n");
    yajl_config(parser, yajl_allow_comments, 1);
    yajl_status status = yajl_parse(parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (status == yajl_status_ok)
        status = yajl_complete_parse(parser);
    bool ok = status == yajl_status_ok;
    // A callback that stopped the parse has left its own message, which is kept over yajl's.
    if (!ok && mError.empty()) {
        unsigned char* error =
            yajl_get_error(parser, 1, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        mError = error ? reinterpret_cast<const char*>(error) : "JSON parse error\n";
        yajl_free_error(parser, error);
    }
    yajl_free(parser);
    return ok;
}
