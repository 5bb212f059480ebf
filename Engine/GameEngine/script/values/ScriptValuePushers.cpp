// Engine values onto a Lua stack: math values as small tables under the
// interned keys, and any reflected value through PushMetaValue.

#include <string>

#include "containers/ContainerInterface.h"
#include "lua.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperations.h"
#include "resource/HandleBase.h"
#include "script/ScriptManager.h"
#include "script/values/PushToLua.h"
#include "shell/seams/AnimationSeam.h"
#include "shell/seams/LocalizationSeam.h"

namespace {

// Laid out as a String: pushed as its text.
constexpr uint32_t kStringLayout = 0x200;

// N is deduced from both braced lists, so a key without a matching value does not compile. The
// result is the height of the whole stack, not the number of values pushed: with two values
// already there, pushing a vector returns 3.
template <int N>
int PushComponents(lua_State* L, const ScriptManager::KeyRef (&keys)[N], const float (&values)[N])
{
    // Table, key and number together take three slots.
    lua_checkstack(L, 4);
    lua_createtable(L, 0, 0);
    for (int i = 0; i < N; ++i) {
        ScriptManager::PushInternedKey(L, keys[i]);
        lua_pushnumber(L, values[i]);
        // The table lies below the key and the number, hence -3. The call pops those two, which
        // leaves the table on top for the next component.
        lua_settable(L, -3);
    }
    return lua_gettop(L);
}

// Pushes the twin's table; nil when there is no twin or no state to hold its
// table, so one value is always pushed.
void PushTwin(lua_State* L, ScriptObject* twin, bool keepAttached)
{
    // A zero from PushToLua is taken to mean that nothing was pushed, so nil fills the slot the
    // caller counts on.
    if (!twin || twin->PushToLua(L, keepAttached) == 0)
        lua_pushnil(L);
}

// Symbols and containers: a twin per push, left to the Lua collector.
void PushAndDetach(lua_State* L, ScriptObject* twin)
{
    if (!twin || twin->PushToLua(L, true) == 0) {
        lua_pushnil(L);
        return;
    }
    // Reached only after a successful push. PushSymbolObject relies on that: an object still
    // attached afterwards is one whose table never reached the stack.
    twin->DetachFromLua(L, true);
}

// The object stays a raw pointer until its fate is known. On failure the stack still gains one
// value, the nil from PushAndDetach, and the caller gets a null pointer.
Ptr<ScriptObject> PushSymbolObject(lua_State* L, Symbol symbol)
{
    ScriptObject* object = ScriptObject::New();
    if (object)
        object->SetSymbol(symbol);
    PushAndDetach(L, object);
    // Without a state nothing holds the object.
    if (object && !object->IsDetached()) {
        delete object;
        return {};
    }
    // The first counted reference is taken here, after the delete above can no longer happen.
    return Ptr<ScriptObject>(object);
}

} // namespace

int ScriptManager::PushVector2(lua_State* L, const Vector2& v)
{
    return PushComponents(L, {eKeyX, eKeyY}, {v.x, v.y});
}

int ScriptManager::PushVector3(lua_State* L, const Vector3& v)
{
    return PushComponents(L, {eKeyX, eKeyY, eKeyZ}, {v.x, v.y, v.z});
}

int ScriptManager::PushQuaternion(lua_State* L, const Quaternion& q)
{
    return PushComponents(L, {eKeyX, eKeyY, eKeyZ, eKeyW}, {q.x, q.y, q.z, q.w});
}

int ScriptManager::PushColor(lua_State* L, const Color& c)
{
    return PushComponents(L, {eKeyR, eKeyG, eKeyB, eKeyA}, {c.r, c.g, c.b, c.a});
}

int ScriptManager::PushPolar(lua_State* L, const Polar& p)
{
    // mTheta goes under the yaw key and mPhi under the pitch key. The radius shares eKeyR with the
    // red of PushColor, so the key alone does not tell the two kinds of table apart.
    return PushComponents(L, {eKeyR, eKeyYaw, eKeyPitch}, {p.mR, p.mTheta, p.mPhi});
}

int ScriptManager::PushRange(lua_State* L, const TRange<float>& r)
{
    return PushComponents(L, {eKeyMin, eKeyMax}, {r.min, r.max});
}

int PushDlgObjIDToLua(lua_State* L, const DlgObjID& id)
{
    // An ID of 42 gives the text "dlg_id: 42", so scripts receive a string and not a number.
    const std::string text = "dlg_id: " + std::to_string(id.GetID());
    lua_checkstack(L, 1);
    lua_pushlstring(L, text.data(), text.size());
    return lua_gettop(L);
}

int PushSymbolToLua(lua_State* L, Symbol symbol)
{
    lua_checkstack(L, 1);
    PushSymbolObject(L, symbol);
    return lua_gettop(L);
}

// Leaves one value on the stack on every path. Exact types are tried first, then the type's flags,
// then a general script object, so a special case must stand above the flag tests that would also
// accept it. The returned pointer is null for nil and for values pushed as plain Lua data.
Ptr<ScriptObject> ScriptManager::PushMetaValue(lua_State* L, void* value, MetaClassDescription* type)
{
    lua_checkstack(L, 4);
    // Must come before the casts below, which read through value without another test.
    if (!type || !value) {
        lua_pushnil(L);
        return {};
    }
    // Descriptions are compared by address, so this and the similar tests match that one type and
    // nothing derived from it.
    if (type == GetMetaClassDescription<int>()) {
        lua_pushinteger(L, *static_cast<const int*>(value));
        return {};
    }
    if (type == GetMetaClassDescription<float>()) {
        lua_pushnumber(L, *static_cast<const float*>(value));
        return {};
    }
    if (type == GetMetaClassDescription<bool>()) {
        // Any non-zero byte is true, whatever wrote it.
        lua_pushboolean(L, *static_cast<const unsigned char*>(value) != 0);
        return {};
    }
    if (type == GetMetaClassDescription<String>()) {
        // The length is not passed, so Lua takes the text up to its first zero byte.
        lua_pushstring(L, static_cast<const String*>(value)->c_str());
        return {};
    }
    if (type == LocalizationSeam::Get().GetLanguageResProxyDescription()) {
        String text;
        // The text comes from the type's own string conversion, since this type is known here only
        // by its description and cannot be cast to a C++ class.
        PerformMetaOperation(value, type, nullptr, eMetaOpToString, &MetaOperation_ToString, &text);
        lua_pushstring(L, text.c_str());
        return {};
    }
    if (type == GetMetaClassDescription<Vector3>()) {
        PushVector3(L, *static_cast<const Vector3*>(value));
        return {};
    }
    if (type == GetMetaClassDescription<Vector2>()) {
        PushVector2(L, *static_cast<const Vector2*>(value));
        return {};
    }
    if (type == GetMetaClassDescription<Color>()) {
        PushColor(L, *static_cast<const Color*>(value));
        return {};
    }
    if (type == GetMetaClassDescription<Polar>()) {
        PushPolar(L, *static_cast<const Polar*>(value));
        return {};
    }
    if (type == GetMetaClassDescription<TRange<float>>()) {
        PushRange(L, *static_cast<const TRange<float>*>(value));
        return {};
    }
    if (type == AnimationSeam::Get().GetPlaybackControllerDescription()) {
        Ptr<ScriptObject> twin = GetOrCreateScriptObject(value, type);
        PushTwin(L, twin.get(), false);
        return twin;
    }
    AnimationSeam& animation = AnimationSeam::Get();
    if (type == animation.GetAnimOrChoreDescription()) {
        // The script object stands for the resource record behind the value, not for the value
        // itself. A script function given it back therefore sees a HandleObjectInfo.
        HandleObjectInfo* record = animation.AnimOrChoreGetRecord(value);
        const Ptr<ScriptObject> twin = GetOrCreateScriptObject(record, GetMetaClassDescription<HandleObjectInfo>());
        PushTwin(L, twin.get(), false);
        // Null although a table may have been pushed, so callers cannot use the result to tell
        // whether this type gave nil.
        return {};
    }
    if (type == GetMetaClassDescription<Symbol>())
        return PushSymbolObject(L, *static_cast<const Symbol*>(value));

    // Tested before the string and handle flags, so a type carrying several of them is pushed as a
    // container.
    if (type->mFlags & eMetaClass_Container) {
        // The container base may lie at another address than the whole object, so the pointer goes
        // through the type's own cast and not a plain one.
        auto* container = static_cast<ContainerInterface*>(
            type->CastToBaseClass(value, GetMetaClassDescription<ContainerInterface>()));
        Ptr<ScriptObject> twin = GetContainerScriptObject(container);
        PushAndDetach(L, twin.get());
        return twin;
    }
    // Catches types other than String itself that share its layout; the flag is what makes the
    // cast valid.
    if (type->mFlags & kStringLayout) {
        lua_pushstring(L, static_cast<const String*>(value)->c_str());
        return {};
    }
    if (type->mFlags & eMetaClass_Handle) {
        const HandleBase& handle = *static_cast<const HandleBase*>(value);
        // A resource that cannot be had now is nil, not a dead handle.
        if (!handle.GetObject()) {
            lua_pushnil(L);
            return {};
        }
        Ptr<ScriptObject> twin = GetHandleScriptObject(handle);
        PushTwin(L, twin.get(), false);
        return twin;
    }
    // Everything not matched above is pushed as a script object made for this address and type.
    Ptr<ScriptObject> twin = GetOrCreateScriptObject(value, type);
    PushTwin(L, twin.get(), false);
    return twin;
}
