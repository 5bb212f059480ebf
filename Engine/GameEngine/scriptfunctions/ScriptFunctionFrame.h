#pragma once

#include <climits>
#include <initializer_list>

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/SaturatingConversion.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "lua.h"
#include "script/ScriptManager.h"

// The range a number a script function stores must lie in, both ends
// included.
struct ScriptNumberRange {
    float mMin;
    float mMax;
};

// The ranges the script functions share.
namespace ScriptNumbers {
// The largest float below 1e30: a time of 1e30 or more in size reads as bad
// (and loses every fraction of a second long before), so no stored number
// may reach it.
inline constexpr float kLargest = 9.99999944e29f;
inline constexpr ScriptNumberRange kAny{-kLargest, kLargest};
// Finite, nothing more: for callers that hold a narrower range themselves.
inline constexpr ScriptNumberRange kFinite{-3.40282347e38f, 3.40282347e38f};
inline constexpr ScriptNumberRange kNotNegative{0.0f, kLargest};
// Contributions, volumes and fractions of a length.
inline constexpr ScriptNumberRange kFraction{0.0f, 1.0f};
// A component of a rotation that is normalized once stored: the sum of the
// four squares must stay finite.
inline constexpr ScriptNumberRange kRotationComponent{-1e18f, 1e18f};
} // namespace ScriptNumbers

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
// A number the function stores is read with StoredNumber, StoredInt or
// StoredVector3: one that is not finite, or lies outside the range of what
// it sets, refuses the call with one "ScriptError" line, and the function
// then changes nothing:
//
//         const float length = frame.StoredNumber(2, ScriptNumbers::kNotNegative);
//         frame.Clear();
//         if (frame.Refused())
//             return frame.Return();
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

    // ---- numbers the function stores (before Clear) ----

    // As Number, but a value that is not finite or lies outside `range`
    // refuses the call (Refused(); the first refused argument of a call has
    // its line) and reads as `fallback`. An absent argument is `fallback`.
    float StoredNumber(int index, ScriptNumberRange range, float fallback = 0.0f) const;
    // As Int, held to [min, max] the same way (a fraction is taken toward
    // zero first).
    int StoredInt(int index, int fallback = 0, int min = INT_MIN, int max = INT_MAX) const;
    // A vector as ScriptManager::GetVector3Param reads it (a table or a text;
    // one it cannot read is `fallback`, with that reader's line), each
    // coordinate held to `range`.
    Vector3 StoredVector3(int index, ScriptNumberRange range, Vector3 fallback = Vector3(0.0f, 0.0f, 0.0f)) const;
    // The same for a quaternion (GetQuaternionParam) and a colour
    // (GetColorParam, a table only).
    Quaternion StoredQuaternion(int index, ScriptNumberRange range, Quaternion fallback = Quaternion::Identity) const;
    Color StoredColor(int index, ScriptNumberRange range, Color fallback) const;
    // A stored number of this call was refused: do nothing.
    bool Refused() const { return mbRefused; }
    // The running function's registered name (its Lua name when it has none).
    const char* FunctionName() const;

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
    // Prints the call's one refusal line (only for its first refusal).
    void Refuse(int index, const char* problem) const;
    // Each component finite and within range; otherwise the refusal.
    bool ComponentsHold(int index, std::initializer_list<float> components, ScriptNumberRange range) const;

    lua_State* mpL;
    int mArgCount;
    mutable bool mbRefused = false;
};

// A function with nothing to do on this platform: its arguments are dropped
// and it returns nothing.
inline int ScriptFunctionDoingNothing(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    return frame.Return();
}
