/*
 * Reads script arguments as numbers, vectors, quaternions and colours that must be finite and
 * within a range, and reports the first one that is not. Each reader returns the caller's fallback
 * for an absent or refused argument. Refusals all go through one method, which sets a flag on the
 * frame and writes one console line naming the running script function. The flag lasts across
 * readers, so later bad arguments in the same frame are refused silently.
 */
#include "scriptfunctions/ScriptFunctionFrame.h"

#include <charconv>
#include <cmath>
#include <string>

#include "script/bindings/ScriptBindingGroups.h"
#include "script/state/ScriptConsole.h"

namespace {

// Locale-free, the fewest digits that read back.
std::string NumberText(double value)
{
    char text[32];
    // Narrowing to float first keeps the text short: a float 0.1 widened to double prints as 0.1
    // and not as 0.10000000149. to_chars writes no terminating zero, so the end comes from
    // result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, float(value));
    return std::string(text, result.ptr);
}

std::string RangeText(double min, double max)
{
    // A range that is open in practice gets words in place of its huge bound. Others are printed
    // in full, so 1 and 5 give "within 1 .. 5".
    if (max == double(ScriptNumbers::kLargest) && (min == 0.0 || min == -double(ScriptNumbers::kLargest)))
        return min == 0.0 ? "0 or more and below 1e+30" : "below 1e+30 in size";
    return "within " + NumberText(min) + " .. " + NumberText(max);
}

// Searches each group's list for the function's address and returns the first match, or null for a
// function bound nowhere.
const char* BindingName(lua_CFunction function)
{
    const ScriptBindingGroup* groups = GetScriptBindingGroups();
    for (int g = 0; g < eScriptGroupCount; ++g)
        for (const ScriptBindingEntry* entry = groups[g].mpHead; entry; entry = entry->mpNext)
            if (entry->mpFunction == function)
                return entry->mpName;
    return nullptr;
}

} // namespace

const char* ScriptFunctionFrame::FunctionName() const
{
    lua_Debug info;
    // Level 0 is the function now running. The "f" option pushes it onto the Lua stack, so it is
    // popped again to leave the arguments as they were.
    if (lua_getstack(mpL, 0, &info) && lua_getinfo(mpL, "f", &info)) {
        const lua_CFunction function = lua_tocfunction(mpL, -1);
        lua_pop(mpL, 1);
        if (const char* name = function ? BindingName(function) : nullptr)
            return name;
    }
    // Second choice, because this name comes from the calling code and may be an alias or missing.
    if (lua_getstack(mpL, 0, &info) && lua_getinfo(mpL, "n", &info) && info.name)
        return info.name;
    return "A script function";
}

void ScriptFunctionFrame::Refuse(int index, const char* problem) const
{
    if (mbRefused)
        return;
    // Set before the line is written. The frame only records the refusal, so the promise in the
    // message holds only if the calling function stores nothing after one.
    mbRefused = true;
    ScriptConsoleWrite(0, "ScriptError",
                       std::string(FunctionName()) + ": argument " + std::to_string(index) + " " + problem +
                           "; nothing is changed.\n");
}

float ScriptFunctionFrame::StoredNumber(int index, ScriptNumberRange range, float fallback) const
{
    if (!Has(index))
        return fallback;
    const double value = lua_tonumber(mpL, index);
    // Must precede the range test: NaN compares false with both bounds and would pass it.
    if (!std::isfinite(value)) {
        Refuse(index, "is not a finite number");
        return fallback;
    }
    if (value < range.mMin || value > range.mMax) {
        Refuse(index, ("(" + NumberText(value) + ") is not " + RangeText(range.mMin, range.mMax)).c_str());
        return fallback;
    }
    return float(value);
}

int ScriptFunctionFrame::StoredInt(int index, int fallback, int min, int max) const
{
    if (!Has(index))
        return fallback;
    // The fraction is cut before the range test, so 5.9 passes a maximum of 5 and -0.5 passes a
    // minimum of 0. NaN and infinity survive the cut and are caught next.
    const double value = std::trunc(double(lua_tonumber(mpL, index)));
    if (!std::isfinite(value)) {
        Refuse(index, "is not a finite number");
        return fallback;
    }
    if (value < double(min) || value > double(max)) {
        Refuse(index,
               ("(" + NumberText(value) + ") is not within " + std::to_string(min) + " .. " + std::to_string(max))
                   .c_str());
        return fallback;
    }
    return int(value);
}

Vector3 ScriptFunctionFrame::StoredVector3(int index, ScriptNumberRange range, Vector3 fallback) const
{
    if (!Has(index))
        return fallback;
    // Starts from the fallback, so a component the reader leaves unset keeps the fallback's value.
    // One bad component discards the whole vector.
    Vector3 v = fallback;
    ScriptManager::GetVector3Param(mpL, index, v);
    return ComponentsHold(index, {v.x, v.y, v.z}, range) ? v : fallback;
}

Quaternion ScriptFunctionFrame::StoredQuaternion(int index, ScriptNumberRange range, Quaternion fallback) const
{
    if (!Has(index))
        return fallback;
    Quaternion q = fallback;
    ScriptManager::GetQuaternionParam(mpL, index, q);
    return ComponentsHold(index, {q.x, q.y, q.z, q.w}, range) ? q : fallback;
}

Color ScriptFunctionFrame::StoredColor(int index, ScriptNumberRange range, Color fallback) const
{
    if (!Has(index))
        return fallback;
    Color c = fallback;
    ScriptManager::GetColorParam(mpL, index, c);
    return ComponentsHold(index, {c.r, c.g, c.b, c.a}, range) ? c : fallback;
}

// Stops at the first bad component. With the range 0 to 1, the values 0.5, 2 and NaN are refused
// for the 2, and the NaN is never looked at. Both bounds are themselves allowed.
bool ScriptFunctionFrame::ComponentsHold(int index, std::initializer_list<float> components,
                                         ScriptNumberRange range) const
{
    for (const float c : components) {
        if (!std::isfinite(c)) {
            Refuse(index, "holds a coordinate that is not a finite number");
            return false;
        }
        if (c < range.mMin || c > range.mMax) {
            Refuse(index,
                   ("holds a coordinate (" + NumberText(c) + ") that is not " + RangeText(range.mMin, range.mMax))
                       .c_str());
            return false;
        }
    }
    return true;
}
