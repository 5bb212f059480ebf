#pragma once

#include "core/math/SaturatingConversion.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "lua.h"
#include "script/ScriptManager.h"

// The frame every script function follows, in this order:
//
//     int RandomInt(lua_State* L)
//     {
//         ScriptFunctionFrame frame(L);     // 1. count the arguments, 2. room for two values
//         const int a = frame.Int(1);       // 3. read; copy text that is needed later
//         const int b = frame.Int(2);
//         frame.Clear();                    // 4. empty the stack
//         const int result = ...;           // 5. the work
//         lua_pushinteger(L, result);       // 6. push the results
//         return frame.Return();            // 7. their number
//     }
//
// An optional argument is read only when the call reaches its position
// (frame.Has(n)); otherwise its default holds. Readers take what Lua gives
// (a non-number reads as 0, a non-string as the empty text) and never raise
// a Lua error. Text read before Clear is copied: a Lua string may be
// collected once it is off the stack.
//
// A function that waits starts its work, puts the calling thread to sleep on
// it (ScriptManager::SleepOnController, SleepOnDialog, SleepForSeconds or
// SleepOnHandler with frame.CurrentThread()) and returns frame.Yield(). When
// there is nothing to wait for it does not sleep; CanWait() tells whether the
// call comes from a script thread that can be suspended at all.
//
// Main thread only, inside a call from Lua.
class ScriptFunctionFrame {
public:
    explicit ScriptFunctionFrame(lua_State* L) : mpL(L), mArgCount(lua_gettop(L)) { lua_checkstack(L, 2); }
    ScriptFunctionFrame(const ScriptFunctionFrame&) = delete;
    ScriptFunctionFrame& operator=(const ScriptFunctionFrame&) = delete;

    lua_State* L() const { return mpL; }
    // The number of arguments the call brought.
    int ArgCount() const { return mArgCount; }
    // Whether the call reaches argument `index` (1-based).
    bool Has(int index) const { return index <= mArgCount; }

    // ---- readers (before Clear) ----

    float Number(int index, float fallback = 0.0f) const
    {
        return Has(index) ? static_cast<float>(lua_tonumber(mpL, index)) : fallback;
    }
    // Toward zero, saturating at the ends of int's range; NaN gives 0.
    int Int(int index, int fallback = 0) const
    {
        return Has(index) ? SaturatingToInt(lua_tonumber(mpL, index)) : fallback;
    }
    // nil and false are false, every other value true.
    bool Bool(int index, bool fallback = false) const { return Has(index) ? lua_toboolean(mpL, index) != 0 : fallback; }
    // The text of a string or number (a number is converted on the stack,
    // as lua_tostring does); the empty text for anything else.
    String Text(int index) const
    {
        if (!Has(index))
            return String();
        size_t length = 0;
        const char* text = lua_tolstring(mpL, index, &length);
        return text ? String(text, length) : String();
    }
    Symbol SymbolOf(int index) const { return Symbol(Text(index)); }
    // The call reaches the argument and it is a number or a numeric string.
    bool IsNumber(int index) const { return Has(index) && lua_isnumber(mpL, index) != 0; }

    // ---- the rest of the frame ----

    // Empties the stack: whatever the function pushes next are its results.
    void Clear() const { lua_settop(mpL, 0); }
    // The number of results: the stack top.
    int Return() const { return lua_gettop(mpL); }

    // The script thread the call runs in; empty outside threads.
    static const Ptr<ScriptObject>& CurrentThread() { return ScriptManager::Runtime().mpCurrentThread; }
    // A thread runs the call and the call is not on the main state itself,
    // which can never be suspended.
    bool CanWait() const { return CurrentThread() && mpL != ScriptManager::GetState(); }
    // Suspends the calling coroutine with no results (after the caller put
    // the thread to sleep, or to let the others run).
    int Yield() const { return ScriptManager::YieldThread(mpL); }

private:
    lua_State* mpL;
    int mArgCount;
};

// A function with nothing to do on this platform: its arguments are dropped
// and it returns nothing.
inline int ScriptFunctionDoingNothing(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    return frame.Return();
}
