// The argument readers of script functions: text, dialog ids, math values and
// resource handles. Messages go to "ScriptError" after the error location.

#include <cctype>
#include <cstdint>
#include <limits>
#include <string_view>

#include "lua.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperations.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"
#include "script/values/HandleFromLuaArg.h"
#include "script/values/ScriptValueStack.h"

namespace {

using script_values::AbsoluteIndex;
using script_values::TextOf;

void ReportBadArgument(lua_State* L, const char* text)
{
    // The messages passed in begin with a space because they follow the location text directly.
    // The script carries on after the line is written.
    String line = ScriptManager::GetErrorLocation(L);
    line += text;
    line += "\n";
    ScriptConsoleWrite(0, "ScriptError", line);
}

// Reads each key's number from the table at index into out[i] (metamethods
// apply); a missing or non-numeric entry gives 0.
void ReadComponents(lua_State* L, int index, const ScriptManager::KeyRef* keys, float* out, int count)
{
    // The index must be absolute: the key pushed below would shift a relative one. lua_gettable
    // replaces the key with its value, so one pop per round restores the stack. Numeric text
    // counts as a number, so "1.5" reads as 1.5.
    lua_checkstack(L, 3);
    for (int i = 0; i < count; ++i) {
        ScriptManager::PushInternedKey(L, keys[i]);
        lua_gettable(L, index);
        out[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}

// Both arrays share N, so a key list of the wrong length does not compile. On false, out is
// untouched and the callers keep their old value.
template <int N>
bool ReadTable(lua_State* L, int index, const ScriptManager::KeyRef (&keys)[N], float (&out)[N], const char* message)
{
    index = AbsoluteIndex(L, index);
    if (lua_type(L, index) != LUA_TTABLE) {
        ReportBadArgument(L, message);
        return false;
    }
    ReadComponents(L, index, keys, out, N);
    return true;
}

// The two overloads let ReadTextOrTable build either type from plain floats.
void SetComponents(Vector3& out, const float* c)
{
    out = Vector3(c[0], c[1], c[2]);
}

void SetComponents(Quaternion& out, const float* c)
{
    out = Quaternion(c[0], c[1], c[2], c[3]);
}

// Vector3 and Quaternion: text through the type's FromString, or a table.
template <class T, int N>
void ReadTextOrTable(lua_State* L, int index, const ScriptManager::KeyRef (&keys)[N], T& out, const char* message)
{
    index = AbsoluteIndex(L, index);
    // lua_isstring also accepts numbers, so a bare number goes to FromString as text and not to
    // the table message.
    if (lua_isstring(L, index)) {
        String text = TextOf(L, index);
        PerformMetaOperation(&out, GetMetaClassDescription<T>(), nullptr, eMetaOpFromString, &MetaOperation_FromString,
                             &text);
        return;
    }
    float components[N];
    if (ReadTable(L, index, keys, components, message))
        SetComponents(out, components);
}

// The record behind a handle script object, else null; the object's own
// reader reports what is wrong with the argument.
HandleObjectInfo* RecordOfScriptObject(lua_State* L, int index)
{
    const Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, index, false);
    // The kind and the description are both checked before the cast below, since the object
    // pointer itself carries no type.
    if (!object || object->GetKind() != ScriptObject::eKindObject ||
        object->GetObjectDescription() != GetMetaClassDescription<HandleObjectInfo>())
        return nullptr;
    return static_cast<HandleObjectInfo*>(object->GetObject());
}

HandleObjectInfo* RecordOfArgument(lua_State* L, int index)
{
    index = AbsoluteIndex(L, index);
    // Text, including a number, is taken as a resource name whose extension selects the type.
    // Anything else must be a handle script object.
    if (lua_isstring(L, index)) {
        const String name = TextOf(L, index);
        const String extension = name.Extension();
        MetaClassDescription* type = MetaClassDescription::FindByExtension(extension.c_str());
        return ScriptManager::GetHandleByName(name, type).GetHandleObjectInfo();
    }
    return RecordOfScriptObject(L, index);
}

constexpr std::string_view kDlgIdPrefix = "dlg_id: ";

// Leading blanks skipped, digits up to the first other character; a value
// past the 64-bit range gives the largest one.
uint64_t ReadUnsigned64(std::string_view text)
{
    // The cast to unsigned char is needed because std::isspace is undefined for negative char
    // values.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    uint64_t value = 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
        // Tests before multiplying, so the product cannot wrap. With value 1844674407370955161, a
        // digit 5 passes and gives exactly the maximum, 18446744073709551615. A digit 6 lowers the
        // limit to 1844674407370955160 and the maximum is returned. Text without leading digits
        // gives 0, and "12a3" gives 12.
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

bool ScriptManager::IsStringParam(lua_State* L, int index)
{
    // True for numbers as well, because Lua converts them to text on demand.
    return lua_isstring(L, index) != 0;
}

const char* ScriptManager::GetStringParam(lua_State* L, int index)
{
    // Null for a value that is neither text nor a number. A number is converted in place in its
    // stack slot, so this must not be used on a key during a lua_next walk. The pointer belongs to
    // Lua and is good only while the value stays reachable there.
    return lua_tolstring(L, index, nullptr);
}

// Writes just one of the two outputs: id when the text starts with the prefix, otherwise name. The
// other keeps what the caller put in it, so callers should initialise both. An argument that is
// not text gives the symbol of an empty string.
void ScriptManager::GetDlgObjIDParam(lua_State* L, int index, DlgObjID& id, Symbol& name)
{
    index = AbsoluteIndex(L, index);
    const String text = lua_isstring(L, index) ? TextOf(L, index) : String();
    const std::string_view view(text);
    if (!view.starts_with(kDlgIdPrefix)) {
        name = Symbol(text);
        return;
    }
    std::string digits;
    // Drops the prefix wherever it occurs, not just at the front, and joins what is left: "dlg_id:
    // 12dlg_id: 34" becomes "1234" and then the id 1234.
    for (size_t at = 0; at < view.size();) {
        if (view.substr(at).starts_with(kDlgIdPrefix)) {
            at += kDlgIdPrefix.size();
        } else {
            digits += view[at];
            ++at;
        }
    }
    id.SetID(ReadUnsigned64(digits));
}

void ScriptManager::GetColorParam(lua_State* L, int index, Color& out)
{
    static constexpr KeyRef kKeys[] = {eKeyR, eKeyG, eKeyB, eKeyA};
    float c[4];
    // A missing channel reads as 0, alpha included: {r=1} gives (1, 0, 0, 0). If the argument is
    // not a table, out keeps its value.
    if (ReadTable(L, index, kKeys, c, " Color parameter is not a lua table!"))
        out = Color(c[0], c[1], c[2], c[3]);
}

void ScriptManager::GetVector2Param(lua_State* L, int index, Vector2& out)
{
    static constexpr KeyRef kKeys[] = {eKeyX, eKeyY};
    float c[2];
    if (ReadTable(L, index, kKeys, c, " Vector2 parameter is not a lua table!"))
        out = Vector2(c[0], c[1]);
}

void ScriptManager::GetPolarParam(lua_State* L, int index, Polar& out)
{
    // Here the r key is the first polar component, the same interned key that the colour reader
    // uses for its first channel.
    static constexpr KeyRef kKeys[] = {eKeyR, eKeyYaw, eKeyPitch};
    float c[3];
    if (ReadTable(L, index, kKeys, c, " Polar parameter is not a lua table!"))
        out = Polar(c[0], c[1], c[2]);
}

void ScriptManager::GetRangeParam(lua_State* L, int index, TRange<float>& out)
{
    static constexpr KeyRef kKeys[] = {eKeyMin, eKeyMax};
    float c[2];
    // The bounds are stored as given; they are neither ordered nor compared.
    if (ReadTable(L, index, kKeys, c, " Range parameter is not a lua table!")) {
        out.min = c[0];
        out.max = c[1];
    }
}

void ScriptManager::GetVector3Param(lua_State* L, int index, Vector3& out)
{
    // Unlike the two-component reader, this one also accepts the text form.
    static constexpr KeyRef kKeys[] = {eKeyX, eKeyY, eKeyZ};
    ReadTextOrTable(L, index, kKeys, out, " Vector3 parameter is not a string or lua table!");
}

void ScriptManager::GetQuaternionParam(lua_State* L, int index, Quaternion& out)
{
    static constexpr KeyRef kKeys[] = {eKeyX, eKeyY, eKeyZ, eKeyW};
    ReadTextOrTable(L, index, kKeys, out, " Quaternion parameter is not a string or lua table!");
}

HandleBase ScriptManager::GetHandleByName(const String& name, MetaClassDescription* type)
{
    // Without a cache the handle is built on a null record, so callers get an empty handle and
    // need no check of their own.
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    return HandleBase(cache ? cache->GetOrCreateObject(name, type) : nullptr);
}

Ptr<HandleObjectInfo> ScriptManager::GetHandleObjectInfoFromLuaArg(lua_State* L, int index)
{
    return Ptr<HandleObjectInfo>(RecordOfArgument(L, index));
}

HandleBase GetAnyHandleFromLuaArg(lua_State* L, int index)
{
    return HandleBase(RecordOfArgument(L, index));
}

HandleBase GetTypedHandleFromLuaArg(lua_State* L, int index, MetaClassDescription* type, const char* extension)
{
    // Made absolute once, so the index still names the same slot for whichever reader runs below.
    index = AbsoluteIndex(L, index);
    if (lua_isstring(L, index)) {
        String name = TextOf(L, index);
        // An empty extension is none: setting it would cut the name's own.
        if (extension && *extension)
            name.SetExtension(extension);
        return ScriptManager::GetHandleByName(name, type);
    }
    // The extension plays no part here: a script object already names its resource, so only its
    // type is checked.
    HandleObjectInfo* record = RecordOfScriptObject(L, index);
    // Handle<T> casts its object to T unchecked, so a record of another type
    // is refused here rather than handed on to be used as a T.
    if (record && record->mpObjectDescription == type)
        return HandleBase(record);
    return HandleBase();
}
