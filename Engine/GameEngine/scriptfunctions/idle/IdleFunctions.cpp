// The idle slot defaults of the preferences, read and changed by scripts.

#include "scriptfunctions/idle/IdleFunctions.h"

#include <strings.h>

#include "core/console/ConsoleBase.h"
#include "lua.h"
#include "meta/GetMetaClassDescription.h"
#include "procedural/idles/IdleSlotDefaults.h"
#include "resource/HandleBase.h"
#include "resource/HandleObjectInfo.h"
#include "script/objects/ScriptObject.h"
#include "script/ScriptManager.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// The defaults the argument is bound to, directly or through the cache
// record of such a resource (loaded when it is not); null otherwise.
IdleSlotDefaults* SlotDefaultsOf(const Ptr<ScriptObject>& object)
{
    if (!object || object->GetKind() != ScriptObject::eKindObject || !object->GetObject())
        return nullptr;
    MetaClassDescription* type = object->GetObjectDescription();
    if (type == GetMetaClassDescription<IdleSlotDefaults>()) {
        auto* value = static_cast<IdleSlotDefaults*>(object->GetObject());
        if (IsStoredIdleSlotDefaults(value))
            return value;
        // The stored value it was bound to has gone since (its key removed
        // or replaced, the preferences reset): the object binds nothing from
        // now on, and a fetch binds a new one to what is stored then.
        ScriptManager::ReleaseScriptObject(object.get());
        return nullptr;
    }
    if (type == GetMetaClassDescription<HandleObjectInfo>()) {
        auto* record = static_cast<HandleObjectInfo*>(object->GetObject());
        if (record->mpObjectDescription != GetMetaClassDescription<IdleSlotDefaults>()) {
            ScriptObject::ReportWrongType();
            return nullptr;
        }
        return static_cast<IdleSlotDefaults*>(HandleBase(record).GetObject());
    }
    return nullptr;
}

// "in", "transition" or "out" in any case; null for any other word.
IdleTransitionSettings* TransitionOf(IdleSlotDefaults& defaults, const String& word)
{
    if (strcasecmp(word.c_str(), "in") == 0)
        return &defaults.mTransitionInDefault;
    if (strcasecmp(word.c_str(), "transition") == 0)
        return &defaults.mTransitionDefault;
    if (strcasecmp(word.c_str(), "out") == 0)
        return &defaults.mTransitionOutDefault;
    return nullptr;
}

// "ease", "immediate" or "linear" in any case; 0 for any other word.
int StyleOf(const String& word)
{
    if (strcasecmp(word.c_str(), "ease") == 0)
        return IdleTransitionSettings::eEase;
    if (strcasecmp(word.c_str(), "immediate") == 0)
        return IdleTransitionSettings::eImmediate;
    if (strcasecmp(word.c_str(), "linear") == 0)
        return IdleTransitionSettings::eLinear;
    return 0;
}

} // namespace

int IdleGetSlotDefaults(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String name = frame.Text(1);
    frame.Clear();
    IdleSlotDefaults* defaults = FindIdleSlotDefaults(Symbol(name));
    if (!defaults) {
        ConsolePrintf(0, nullptr, "Unable to find idle slot defaults with name \"%s\"\n", name.c_str());
        lua_pushnil(L);
        return frame.Return();
    }
    ScriptManager::PushMetaValue(L, defaults, GetMetaClassDescription<IdleSlotDefaults>());
    return frame.Return();
}

int IdleSetSlotDefaultsBasePriority(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, 1, false);
    const int priority = frame.StoredInt(2);
    frame.Clear();
    if (IdleSlotDefaults* defaults = frame.Refused() ? nullptr : SlotDefaultsOf(object))
        defaults->mBasePriority = priority;
    return frame.Return();
}

int IdleSetSlotDefaultsFriendlyName(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, 1, false);
    const String name = frame.Text(2);
    frame.Clear();
    if (IdleSlotDefaults* defaults = SlotDefaultsOf(object))
        defaults->mSlotFriendlyName = Symbol(name);
    return frame.Return();
}

int IdleSetSlotDefaultsTransitionStyle(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, 1, false);
    const String which = frame.Text(2);
    const String style = frame.Text(3);
    frame.Clear();
    IdleSlotDefaults* defaults = SlotDefaultsOf(object);
    IdleTransitionSettings* transition = defaults ? TransitionOf(*defaults, which) : nullptr;
    if (const int value = StyleOf(style); transition && value != 0) {
        transition->mTransitionStyle = value;
        transition->mTransitionStyleDummy = value;
    }
    return frame.Return();
}

int IdleSetSlotDefaultsTransitionTime(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Ptr<ScriptObject> object = ScriptManager::GetScriptObjectParam(L, 1, false);
    const String which = frame.Text(2);
    const float time = frame.StoredNumber(3, ScriptNumbers::kAny);
    frame.Clear();
    IdleSlotDefaults* defaults = frame.Refused() ? nullptr : SlotDefaultsOf(object);
    if (IdleTransitionSettings* transition = defaults ? TransitionOf(*defaults, which) : nullptr)
        transition->mTransitionTime = time;
    return frame.Return();
}
