// The raw event queue and its dispatch through the active mappers, once a
// frame on the main thread.
#include <algorithm>
#include <string_view>

#include "core/console/ConsoleBase.h"
#include "media/input/Cursor.h"
#include "media/input/DirectInput.h"
#include "media/input/InputCodes.h"
#include "media/input/InputMapper.h"
#include "media/input/RawInput.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"
#include "script/ScriptManager.h"
#include "shell/window/GameWindow.h"

namespace {

// Never destroyed: events and the rollover hold weak-pointer slots whose pool
// may be gone by the time static objects are.
DCArray<InputMapper::RawEvent>& Queue()
{
    static auto* sQueue = new DCArray<InputMapper::RawEvent>();
    return *sQueue;
}

// Events at the queue's front that the last pass left for this one, and
// whether the console heard of it.
int sCarried = 0;
bool sbAllowanceShown = false;

WeakPtr<Agent>& RolloverAgent()
{
    static auto* sAgent = new WeakPtr<Agent>();
    return *sAgent;
}

// Keeps the mapper's cache record locked while its functions run.
class RecordLock {
public:
    explicit RecordLock(HandleObjectInfo* info) : mpInfo(info)
    {
        if (mpInfo)
            mpInfo->ModifyLockCount(1);
    }
    ~RecordLock()
    {
        if (mpInfo)
            mpInfo->ModifyLockCount(-1);
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    HandleObjectInfo* mpInfo;
};

// Enter and leave events as the agent under cursor 0 changes.
void TrackRollover()
{
    int px = 0, py = 0;
    Cursor::GetCursorDevicePosition(0, px, py);
    Agent* picked = GameWindow::PickSelectable(px, py, true, nullptr);
    float x = 0.0f, y = 0.0f;
    Cursor::GetCursorPosition(0, x, y);
    WeakPtr<Agent>& current = RolloverAgent();
    if (picked == current.get())
        return;
    if (Agent* old = current.get())
        InputMapper::QueueRawEvent(InputCode::kMouseRollover, 1, x, y, old, -1);
    current = picked;
    if (picked)
        InputMapper::QueueRawEvent(InputCode::kMouseRollover, 0, x, y, picked, -1);
}

// The name with "<AGENT>" replaced by the agent's name, blanks made "_".
String SubstituteAgent(const String& name, const Agent& agent)
{
    constexpr std::string_view kMarker = "<AGENT>";
    String resolved = name;
    resolved.replace(resolved.find(kMarker), kMarker.size(), agent.GetName());
    for (char& c : resolved)
        if (c == ' ')
            c = '_';
    return resolved;
}

} // namespace

void InputMapper::QueueRawEvent(int code, int type, float x, float y, Agent* agent, int controller, InputMapper* filter)
{
    if (!sbInputEnabled)
        return;
    RawEvent* event = Queue().AddDefault();
    if (!event)
        return;
    event->mKey = code;
    event->mType = type;
    event->mX = x;
    event->mY = y;
    event->mController = controller;
    if (filter)
        event->mIMAPFilter.Add(filter);
    if (agent)
        event->mAgent = agent;
}

int InputMapper::GetQueuedEventCount()
{
    return Queue().GetSize();
}

void InputMapper::DispatchEvents()
{
    DirectInputJoystick::Poll();
    RawInput::QueueMouseMoves();
    Cursor::UpdateFromDevices();
    DCArray<RawEvent>& queue = Queue();
    if (!sbInputEnabled) {
        queue.Clear();
        sCarried = 0;
        return;
    }
    const bool window = GameWindow::GetInstance() != nullptr;
    while (InputMapper* mapper = sActivationList.GetHead()) {
        mapper->LeaveList();
        mapper->EnterList(sActiveList, eListActive);
        // A newly active mapper learns which agent is under the cursor.
        if (Agent* agent = RolloverAgent().get(); window && agent) {
            float x = 0.0f, y = 0.0f;
            Cursor::GetCursorPosition(0, x, y);
            QueueRawEvent(InputCode::kMouseRollover, 0, x, y, agent, -1, mapper);
        }
    }
    if (window)
        TrackRollover();
    // Scripts may queue more while this runs: they are handled in this pass
    // up to an allowance, shared with what the last pass left, and the rest
    // wait for the next frame, so that a mapping that queues its own event
    // cannot keep the frame from ending. The copy keeps the current event
    // whole when the queue grows.
    const int limit = std::max(0, queue.GetSize() - sCarried) + kDispatchAllowance;
    int handled = 0;
    for (; handled < queue.GetSize() && handled < limit; ++handled) {
        const RawEvent event = queue[handled];
        for (InputMapper* mapper = sActiveList.GetHead(); mapper;) {
            mapper->Dispatch(event);
            if (mapper->mListId != eListActive)
                break;
            mapper = MapperList::Next(mapper);
        }
    }
    // Never below 0, should something empty the queue during the pass.
    const int left = std::max(0, queue.GetSize() - handled);
    if (left > 0 && !sbAllowanceShown) {
        sbAllowanceShown = true;
        ConsolePrintf(0, nullptr,
                      "InputMapper::DispatchEvents: more than %d events were queued while dispatching; the rest wait "
                      "for the next frame\n",
                      kDispatchAllowance);
    }
    for (int i = 0; i < left; ++i)
        queue[i] = queue[handled + i];
    while (queue.GetSize() > left)
        queue.RemoveElement(queue.GetSize() - 1);
    sCarried = left;
}

void InputMapper::Dispatch(const RawEvent& event)
{
    if (!mbActive)
        return;
    if (event.mIMAPFilter.GetSize() > 0) {
        bool listed = false;
        for (InputMapper* mapper : event.mIMAPFilter)
            listed = listed || mapper == this;
        if (!listed)
            return;
    }
    RecordLock lock(mpObjectInfo);
    // Functions may edit this mapper: the index is checked again each time,
    // and a mapper they deactivate gets no more of the event.
    for (int i = 0; mbActive && i < mMappedEvents.GetSize(); ++i) {
        const EventMapping& mapping = mMappedEvents[i];
        if (mapping.mInputCode == event.mKey && mapping.mEvent == event.mType)
            CallMapping(i, event);
    }
}

void InputMapper::CallMapping(int index, const RawEvent& event)
{
    // Copied: a function may edit or delete the mapping.
    const EventMapping& mapping = mMappedEvents[index];
    const String function = mapping.mScriptFunction;
    const int code = mapping.mInputCode;
    const int type = mapping.mEvent;
    const int controller =
        mapping.mControllerIndexOverride != -1 ? mapping.mControllerIndexOverride : event.mController;
    const bool marked = function.find("<AGENT>") != String::npos;
    lua_State* L = ScriptManager::GetState();
    if (L && !function.empty()) {
        // The agent is asked for again before every call: an earlier call
        // may have deleted it, and a dead one is no agent, no name and no
        // substitution.
        if (mHandlers.empty()) {
            Agent* agent = event.mAgent.get();
            const bool perAgent = agent && marked;
            // Each agent gets its own function: a substituted name is looked
            // up per event and never cached.
            int ref = mMappedEvents[index].mScriptFunctionRef;
            if (perAgent)
                ref = ScriptManager::ReferenceFunction(SubstituteAgent(function, *agent));
            else if (ref == 0)
                ref = mMappedEvents[index].mScriptFunctionRef = ScriptManager::ReferenceFunction(function);
            if (ref != 0 && ref != -1)
                ScriptManager::CallInputEventFunction(L, ref, code, type, event.mX, event.mY, Ptr<Agent>(agent),
                                                      controller);
            if (perAgent)
                ScriptManager::ReleaseReference(ref);
        } else {
            // Handlers added or removed by a call are seen by the next step.
            for (auto it = mHandlers.begin(); mbActive && it != mHandlers.end();) {
                const int ref = *it;
                if (ref != -1) {
                    Agent* agent = event.mAgent.get();
                    const String method = agent && marked ? SubstituteAgent(function, *agent) : function;
                    ScriptManager::CallInputEventMethod(L, code, type, event.mX, event.mY, Ptr<Agent>(agent),
                                                        controller, ref, method);
                }
                it = mHandlers.upper_bound(ref);
            }
        }
    }
    // Scripts may have removed the mapping or its callbacks.
    for (int c = 0; mbActive && index < mMappedEvents.GetSize() && c < mMappedEvents[index].mCallbacks.GetSize(); ++c) {
        const NativeCallback callback = mMappedEvents[index].mCallbacks[c];
        if (callback.mpFunction)
            callback.mpFunction(event, callback.mpContext);
    }
}

DArray<InputMapper*> InputMapper::GetActiveMappers()
{
    DArray<InputMapper*> mappers;
    for (InputMapper* mapper = sActiveList.GetHead(); mapper; mapper = MapperList::Next(mapper))
        mappers.Add(mapper);
    return mappers;
}

void InputMapper::DeactivateAll()
{
    while (InputMapper* mapper = sActiveList.GetHead())
        mapper->SetActive(false);
    while (InputMapper* mapper = sActivationList.GetHead())
        mapper->SetActive(false);
    RolloverAgent().reset();
    Queue().Clear();
    sCarried = 0;
    sbAllowanceShown = false;
}

void InputMapper::DeactivateAllActive()
{
    while (InputMapper* mapper = sActiveList.GetHead())
        mapper->SetActive(false);
}

void InputMapper::ReleaseAllScriptReferences()
{
    for (MapperList* list : {&sActiveList, &sActivationList})
        for (InputMapper* mapper = list->GetHead(); mapper; mapper = MapperList::Next(mapper)) {
            // The state's references all go with it.
            mapper->ReleaseHandlers();
            mapper->ReleaseFunctionRefs();
        }
}
