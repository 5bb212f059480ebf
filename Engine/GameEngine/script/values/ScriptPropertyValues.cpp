// Property-set keys read and written from scripts: the script functions'
// four operations and the metamethods of property-set handle tables.

#include <string_view>

#include "core/math/SaturatingConversion.h"
#include "lua.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperations.h"
#include "propertyset/PropertySet.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"
#include "script/values/HandleFromLuaArg.h"
#include "script/values/ScriptValueStack.h"
#include "shell/GameEngine.h"
#include "shell/seams/AnimationSeam.h"

namespace {

using script_values::AbsoluteIndex;
using script_values::TextOf;

// A set whose writes from scripts are not marked.
constexpr uint32_t kNoScriptWriteMark = 0x200 | 0x10 | 0x80;
// SetPropertyValueFromLua adds this bit to a set's flags.
constexpr uint32_t kScriptWritten = 0x100;

// The resource types whose handles a table may be written to.
constexpr std::string_view kHandleKeyResources[] = {
    "PropertySet", "D3DMesh", "Z6Texture", "Skeleton", "DialogResource", "Font", "Animation", "Chore", "WalkBoxes",
};

String SetName(const PropertySet& set)
{
    // A set without a record has no name, and the messages then show empty quotes.
    const HandleObjectInfo* record = set.GetHandleObjectInfo();
    return record ? record->mObjectName : String();
}

// A Symbol keeps no text, so the key's text in these lines is always empty.
void ReportKeyWithoutValue(lua_State* L, const PropertySet& set)
{
    String line = ScriptManager::GetErrorLocation(L);
    line += ":Property Value Key \"\" was not found in \"";
    line += SetName(set);
    line += "\".\n";
    ScriptConsoleWrite(0, "ScriptOutput", line);
}

// No Lua state is passed in, so this line carries no script location, unlike the other two
// reports.
void ReportMissingKey(const PropertySet& set)
{
    String line = "Key \"\" not found in property set \"";
    line += SetName(set);
    line += "\"\n";
    ScriptConsoleWrite(0, nullptr, line);
}

void ReportUnsupported(lua_State* L)
{
    String line = ScriptManager::GetErrorLocation(L);
    line += " Property value not a supported type!\n";
    ScriptConsoleWrite(0, "ScriptError", line);
}

// Stores the value in the key, creating it in this set (or the redirect
// target) when it is only inherited; the key's callbacks are raised.
void StoreValue(PropertySet& set, Symbol key, const void* value, MetaClassDescription* type)
{
    PropertySet::KeyInfo* record = nullptr;
    PropertySet* owner = nullptr;
    // The lookup also returns the set that holds the record, which can differ from the one asked.
    // Both are passed on, so the write goes to the holder. If no record comes back, the value is
    // dropped silently.
    set.GetKeyInfo(key, &record, &owner, PropertySet::eLookupCreate);
    if (record)
        set.SetKeyValueInternal(record, owner, value, type);
}

// The description comes from T, the type of the C++ value, not from the key. Callers therefore
// convert to the key's type first where the two could differ.
template <class T>
void Store(PropertySet& set, Symbol key, const T& value)
{
    StoreValue(set, key, &value, GetMetaClassDescription<T>());
}

void StoreNumber(lua_State* L, PropertySet& set, Symbol key, int index, MetaClassDescription* type)
{
    // Only float, int and String keys take a number; for other types nothing is stored or
    // reported. The int case avoids a plain cast, which is undefined in C++ for a double outside
    // the range of int. A String key receives the number's text, so 5 is stored as "5".
    if (type == GetMetaClassDescription<float>())
        Store(set, key, static_cast<float>(lua_tonumber(L, index)));
    else if (type == GetMetaClassDescription<int>())
        Store(set, key, SaturatingToInt(lua_tonumber(L, index)));
    else if (type == GetMetaClassDescription<String>())
        Store(set, key, TextOf(L, index));
}

// Text through the key's own FromString, on a local copy of the key.
void StoreText(lua_State* L, PropertySet& set, Symbol key, int index)
{
    PropertySet* owner = &set;
    // The text is parsed straight into the record's storage, so the record must be this set's own:
    // parsing into an inherited one would change the parent for every set that uses it. With a
    // redirect target the copy belongs to that target, and owner follows it.
    PropertySet::KeyInfo* record = set.FindLocalKey(key);
    if (!record) {
        record = set.CreateKeyCopy(key);
        if (PropertySet* target = set.GetRedirectTarget())
            owner = target;
    }
    // FromString needs a type to work with, so a key without one is left alone.
    if (!record || !record->mValue.GetType())
        return;
    String text = TextOf(L, index);
    PerformMetaOperation(record->mValue.GetValue(), record->mValue.GetType(), nullptr, eMetaOpFromString,
                         &MetaOperation_FromString, &text);
    // Parsing in place bypasses SetKeyValueInternal, so the change has to be announced by hand.
    owner->NotifyKeyChanged(PropertySet::eValueSet, owner, record);
}

// The resource type of a handle type a table may be written to, else null.
MetaClassDescription* HandleKeyResource(MetaClassDescription* type)
{
    // The flag test comes first and spares other types the work on their names.
    if (!(type->mFlags & eMetaClass_Handle))
        return nullptr;
    const String name = type->GetTypeName();
    std::string_view inner(name);
    if (!inner.starts_with("Handle<") || !inner.ends_with(">"))
        return nullptr;
    // Cuts the 7 characters of "Handle<" and the closing ">". "Handle<Font>" has 12 characters, so
    // 12 - 8 = 4 are kept from position 7: "Font".
    inner = inner.substr(7, inner.size() - 8);
    for (std::string_view allowed : kHandleKeyResources) {
        if (inner == allowed)
            return MetaClassDescription::FindByTypeName(String(inner));
    }
    return nullptr;
}

// False when the key's type has no table form.
bool StoreTable(lua_State* L, PropertySet& set, Symbol key, int index, MetaClassDescription* type)
{
    // Each value is built afresh from the table and not merged with the key's present one: {x=1}
    // written to a Vector3 key stores (1, 0, 0), whatever y and z were before.
    if (type == GetMetaClassDescription<Vector3>()) {
        Vector3 value;
        ScriptManager::GetVector3Param(L, index, value);
        Store(set, key, value);
    } else if (type == GetMetaClassDescription<Vector2>()) {
        Vector2 value;
        ScriptManager::GetVector2Param(L, index, value);
        Store(set, key, value);
    } else if (type == GetMetaClassDescription<Color>()) {
        Color value;
        ScriptManager::GetColorParam(L, index, value);
        Store(set, key, value);
    } else if (type == GetMetaClassDescription<Polar>()) {
        Polar value;
        ScriptManager::GetPolarParam(L, index, value);
        Store(set, key, value);
    } else if (type == GetMetaClassDescription<TRange<float>>()) {
        TRange<float> value;
        ScriptManager::GetRangeParam(L, index, value);
        Store(set, key, value);
    } else if (MetaClassDescription* resource = type ? HandleKeyResource(type) : nullptr) {
        // Every Handle<T> is laid out as its HandleBase.
        const HandleBase handle = GetTypedHandleFromLuaArg(L, index, resource, resource->mExtension);
        // A table that is no handle of this resource type yields an empty handle, which is still
        // stored and so clears the key.
        StoreValue(set, key, &handle, type);
    } else if (type && type == AnimationSeam::Get().GetAnimOrChoreDescription()) {
        const Ptr<HandleObjectInfo> record = ScriptManager::GetHandleObjectInfoFromLuaArg(L, index);
        // A temporary of the key's type receives the record and is copied into the key from there.
        // It is deleted whether or not the store took place. When the record is missing, the key
        // keeps its value and the function still returns true, so no unsupported-type message
        // appears.
        void* value = type->New();
        if (value && record && AnimationSeam::Get().AnimOrChoreSetFromRecord(value, record.get()))
            StoreValue(set, key, value, type);
        type->Delete(value);
    } else if (type == GetMetaClassDescription<String>()) {
        // A script object's text form, such as an agent's.
        String text;
        const Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, index, true);
        if (object && object->GetObject())
            PerformMetaOperation(object->GetObject(), object->GetObjectDescription(), nullptr, eMetaOpToString,
                                 &MetaOperation_ToString, &text);
        // Empty text means that there was no object or that it has no text form, and the caller
        // then reports the value as unsupported.
        if (text.empty())
            return false;
        Store(set, key, text);
    } else {
        return false;
    }
    return true;
}

// The property set behind a handle script object, loaded on demand.
PropertySet* SetOfObject(const Ptr<ScriptObject>& object)
{
    // The kind and description checks must precede the cast, as the object pointer is untyped.
    if (!object || object->GetKind() != ScriptObject::eKindObject || !object->GetObject() ||
        object->GetObjectDescription() != GetMetaClassDescription<HandleObjectInfo>())
        return nullptr;
    auto* record = static_cast<HandleObjectInfo*>(object->GetObject());
    // A script may hand the metamethod a table of another resource.
    if (record->mpObjectDescription != GetMetaClassDescription<PropertySet>())
        return nullptr;
    // The temporary handle is gone on return, so callers get a bare pointer that they use at once
    // and do not keep.
    return Handle<PropertySet>(record).GetObject();
}

} // namespace

// Leaves exactly one value on the stack on every path, nil included, so callers can count on their
// stack positions.
void ScriptManager::PushPropertyKeyValue(lua_State* L, PropertySet* set, Symbol key, bool warn)
{
    lua_checkstack(L, 1);
    PropertySet::KeyInfo* record = nullptr;
    PropertySet* owner = nullptr;
    // A null set leaves record null and ends at the nil below, so the later code can dereference
    // set freely. The lookup includes parents, so an inherited value is readable too.
    if (set)
        set->GetKeyInfo(key, &record, &owner, PropertySet::eLookupParents);
    if (!record) {
        lua_pushnil(L);
        return;
    }
    MetaClassDescription* type = record->mValue.GetType();
    if (!type) {
        if (warn)
            ReportKeyWithoutValue(L, *set);
        lua_pushnil(L);
        return;
    }
    const Ptr<ScriptObject> pushed = PushMetaValue(L, record->mValue.GetValue(), type);
    if (type->mFlags & eMetaClass_Container) {
        // The script may change the container in place: its key must not be
        // pruned nor its set unloaded meanwhile.
        record->mFlags.Set(PropertySet::eKeyScriptReference);
        // The lock goes on the set that holds the key, possibly a parent, because that is where
        // the container lives.
        if (pushed && owner)
            pushed->mOwnerLock = owner->GetHandle();
    }
}

void ScriptManager::PushPropertyFromHandle(lua_State* L, const Handle<PropertySet>& handle, Symbol key, bool warn)
{
    PushPropertyKeyValue(L, handle.GetObject(), key, warn);
}

void ScriptManager::SetPropertyValueFromLua(lua_State* L, PropertySet* set, Symbol key, int index)
{
    // A null set is ignored without a message.
    if (!set)
        return;
    index = AbsoluteIndex(L, index);
    // Scripts can change only keys that exist here or in a parent; a misspelt name creates
    // nothing. The message is written only when the engine was started without a command line.
    if (!set->ExistKey(key, true)) {
        if (!GameEngine::HasCommandLine())
            ReportMissingKey(*set);
        return;
    }
    // The mark is set before the value is looked at, so a write that is then refused as
    // unsupported leaves it set as well.
    if (!set->mPropertyFlags.Test(kNoScriptWriteMark))
        set->mPropertyFlags.Set(kScriptWritten);
    // Taken before any local copy exists, so for an inherited key this is the type the parent gave
    // it. It can be null, which StoreTable allows for.
    MetaClassDescription* type = set->GetKeyMetaClassDescription(key);

    lua_checkstack(L, 4);
    switch (lua_type(L, index)) {
    case LUA_TNUMBER: StoreNumber(L, *set, key, index, type); break;
    case LUA_TSTRING:
        // Numeric text is treated as a number: "12" written to a float key stores 12. The same
        // text written to a Vector3 key stores nothing, since it never reaches FromString.
        if (lua_isnumber(L, index))
            StoreNumber(L, *set, key, index, type);
        else
            StoreText(L, *set, key, index);
        break;
    // Stored as a bool without consulting the key's type.
    case LUA_TBOOLEAN: Store(*set, key, lua_toboolean(L, index) != 0); break;
    case LUA_TTABLE:
        if (!StoreTable(L, *set, key, index, type))
            ReportUnsupported(L);
        break;
    default:
        // nil, functions, userdata and threads store nothing.
        break;
    }
}

void ScriptManager::SetPropertyFromLua(lua_State* L, const Handle<PropertySet>& handle, Symbol key, int index)
{
    if (PropertySet* set = handle.GetObject())
        SetPropertyValueFromLua(L, set, key, index);
}

int ScriptManager::PropertySetIndex(lua_State* L)
{
    // Lua passes the indexed table at 1 and the key at 2.
    const Ptr<ScriptObject> object = GetScriptObjectParam(L, 1, false);
    const Symbol key = GetSymbolParam(L, 2);
    // Returning no results makes the script's expression nil, the same as the pushed nil below.
    if (key == Symbol())
        return 0;
    PropertySet* set = SetOfObject(object);
    if (!set) {
        lua_pushnil(L);
        return 1;
    }
    PushPropertyKeyValue(L, set, key, true);
    return 1;
}

int ScriptManager::PropertySetNewIndex(lua_State* L)
{
    const Ptr<ScriptObject> object = GetScriptObjectParam(L, 1, false);
    const Symbol key = GetSymbolParam(L, 2);
    if (key == Symbol())
        return 0;
    // The assigned value is the third argument of the metamethod. A table that leads to no
    // property set makes the assignment do nothing.
    if (PropertySet* set = SetOfObject(object))
        SetPropertyValueFromLua(L, set, key, 3);
    return 0;
}
