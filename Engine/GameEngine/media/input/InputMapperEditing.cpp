// Mapping edits by index. Scripts pass the indices: one out of range edits
// nothing and says so.
#include <string>

#include "media/input/InputMapper.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"

// Valid indices run from 0 to the size less one. With 3 mappings, index 2 passes, while 3 and -1
// print a line and return false. `what` is the script function's name in most callers, so the
// message points at the script call.
bool InputMapper::CheckIndex(int index, const char* what) const
{
    if (index >= 0 && index < mMappedEvents.GetSize())
        return true;
    ScriptConsoleWrite(0, "ScriptError",
                       std::string(what) + ": mapping " + std::to_string(index) + " of input mapper \"" + mName +
                           "\" does not exist (" + std::to_string(mMappedEvents.GetSize()) + " mappings).\n");
    return false;
}

void InputMapper::AddMapping(const EventMapping& mapping)
{
    // AddDefault may return null, in which case the mapping is not added and the caller is not
    // told.
    if (EventMapping* added = mMappedEvents.AddDefault(10)) {
        *added = mapping;
        // The reference belongs to the mapping it was resolved for.
        added->mScriptFunctionRef = 0;
    }
}

bool InputMapper::DeleteMapping(int index)
{
    if (!CheckIndex(index, "InputMapperDeleteEvent"))
        return false;
    // The reference is released while the mapping still holds its number; once the element is
    // removed, nothing else here knows it.
    if (mMappedEvents[index].mScriptFunctionRef != 0)
        ScriptManager::ReleaseReference(mMappedEvents[index].mScriptFunctionRef);
    mMappedEvents[index].mScriptFunctionRef = 0;
    mMappedEvents.RemoveElement(index);
    return true;
}

bool InputMapper::SetMappingInput(int index, int code)
{
    if (!CheckIndex(index, "InputMapperSetInput"))
        return false;
    mMappedEvents[index].mInputCode = code;
    return true;
}

bool InputMapper::SetMappingEvent(int index, int event)
{
    if (!CheckIndex(index, "InputMapperSetEvent"))
        return false;
    mMappedEvents[index].mEvent = event;
    return true;
}

bool InputMapper::SetMappingControllerOverride(int index, int controller)
{
    if (!CheckIndex(index, "InputMapperSetControllerOverride"))
        return false;
    mMappedEvents[index].mControllerIndexOverride = controller;
    return true;
}

bool InputMapper::SetMappingCallback(int index, const String& name)
{
    // A reference of 0 leaves the mapping unresolved, so the old function is let go and only the
    // new name remains.
    return SetMappingCallbackRef(index, name, 0);
}

// On success the mapping takes over `ref`, and the mapper releases it later. On a bad index
// nothing is stored, so the reference stays with the caller.
bool InputMapper::SetMappingCallbackRef(int index, const String& name, int ref)
{
    if (!CheckIndex(index, "InputMapperSetCallback"))
        return false;
    EventMapping& mapping = mMappedEvents[index];
    if (mapping.mScriptFunctionRef != 0)
        ScriptManager::ReleaseReference(mapping.mScriptFunctionRef);
    mapping.mScriptFunctionRef = ref;
    // Searching from the end keeps earlier brackets: a(b).c(d) becomes a(b).c. A name without a
    // bracket is stored whole.
    const size_t paren = name.rfind('(');
    mapping.mScriptFunction = paren == String::npos ? name : name.substr(0, paren);
    return true;
}

void InputMapper::Clear()
{
    // Must come before the array is emptied, since the reference numbers are lost with the
    // mappings.
    ReleaseFunctionRefs();
    mMappedEvents.Clear();
}

void InputMapper::AddNativeMapping(int code, int event, NativeCallback callback, int controllerOverride)
{
    // The script function name stays empty and its reference 0, so this mapping carries only the
    // native callback.
    EventMapping* added = mMappedEvents.AddDefault(4);
    if (!added)
        return;
    added->mInputCode = code;
    added->mEvent = event;
    added->mControllerIndexOverride = controllerOverride;
    added->mCallbacks.Add(callback);
}

// False means either a bad index, which prints a line, or a failed Add, which prints nothing.
bool InputMapper::AddMappingCallback(int index, NativeCallback callback)
{
    if (!CheckIndex(index, "InputMapper::AddMappingCallback"))
        return false;
    return mMappedEvents[index].mCallbacks.Add(callback);
}
