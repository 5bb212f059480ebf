#pragma once

#include <cstdint>

#include "containers/DArray.h"
#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/list/LinkedList.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "meta/MetaOperations.h"

class Agent;
class HandleObjectInfo;
class MetaClassDescription;

// A list of event mappings, the resource of ".imap" files: each mapping
// names the input code and event type it matches and the script function it
// calls. A name the cache cannot find as a file gives an empty mapper that
// scripts fill. Files hold the name and the mappings; everything else lives
// in memory only. Main thread only.
class InputMapper : public ListNode<InputMapper, 0> {
public:
    struct RawEvent;

    // A native function called with each event its mapping matches, after
    // the script call.
    struct NativeCallback {
        void (*mpFunction)(const RawEvent& event, void* context) = nullptr;
        void* mpContext = nullptr;
    };

    struct EventMapping {
        int32_t mInputCode = 0;
        int32_t mEvent = 0;
        // May hold "<AGENT>", which the dispatch replaces by the agent's name.
        String mScriptFunction;
        // The Lua registry reference of the resolved global function; 0 until
        // resolved. Never stored; the mapper releases it.
        int32_t mScriptFunctionRef = 0;
        // -1: the event's own controller is reported.
        int32_t mControllerIndexOverride = -1;
        // In memory only.
        DArray<NativeCallback> mCallbacks;

        static const char* GetMetaTypeName() { return "InputMapper::EventMapping"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // One queued input event. A copy shares the weak reference to the agent
    // (its slot counts one more); the slot goes back to its pool when the last
    // event and the agent are both gone.
    struct RawEvent {
        int32_t mKey = 0;
        int32_t mType = 0;
        float mX = 0.0f;
        float mY = 0.0f;
        int32_t mController = 0;
        // When not empty, only these mappers receive the event.
        DArray<InputMapper*> mIMAPFilter;
        WeakPtr<Agent> mAgent;

        static const char* GetMetaTypeName() { return "InputMapper::RawEvent"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    InputMapper() = default;
    // A copy has the mappings without their resolved references, no handlers,
    // is inactive and belongs to no cache record.
    InputMapper(const InputMapper& other);
    InputMapper& operator=(const InputMapper&) = delete;
    // Releases the mappings' resolved references.
    ~InputMapper();

    // The display name of an input code followed, when pad buttons of the
    // platform mapper give that code, by their names in table order:
    // "Mouse Left Button (Xbox A, Wii A, PS3 Cross)". " - UNKNOWN - " for a
    // code without a name.
    static String GetKeyName(int code);

    static const char* GetMetaTypeName() { return "InputMapper"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    // The cache's load: the file when it exists (with the name it stores); a
    // name that is no file gives an empty mapper of that name. A file that
    // cannot be read (version, truncation) fails.
    static MetaOpResult MetaOperation_Load(void* pObj, MetaClassDescription* pClassDescription,
                                           MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_SetObjectName(void* pObj, MetaClassDescription* pClassDescription,
                                                    MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription* pClassDescription,
                                                          MetaMemberDescription* pContextDescription, void* pUserData);

    // ---- the queue and its dispatch (InputDispatch.cpp) ----
    // Appends an event while input is enabled; a filter mapper limits it to
    // that mapper.
    static void QueueRawEvent(int code, int type, float x, float y, Agent* agent, int controller,
                              InputMapper* filter = nullptr);
    static void SetInputEnabled(bool enabled) { sbInputEnabled = enabled; }
    static bool IsInputEnabled() { return sbInputEnabled; }
    static int GetQueuedEventCount();
    // Once a frame: the devices, the newly active mappers, the rollover, then
    // every queued event to every active mapper. Events that scripts queue
    // meanwhile are dispatched too, up to kDispatchAllowance a pass (shared
    // with those left by the last pass); the rest stay queued for the next
    // frame, with one console line the first time.
    static void DispatchEvents();
    static constexpr int kDispatchAllowance = 256;
    // Engine shutdown: every mapper of both lists.
    static void DeactivateAll();
    // The script function's form: the active list only.
    static void DeactivateAllActive();
    // The script runtime's shutdown: every handler reference of the mappers
    // of both lists let go.
    static void ReleaseAllScriptReferences();
    // The active list in order (a mapper activated this frame joins at the
    // next dispatch).
    static DArray<InputMapper*> GetActiveMappers();

    // ---- activation and handlers (InputMapperActivation.cpp) ----
    void SetActive(bool on);
    bool IsActive() const { return mbActive; }
    void AddHandler(int ref);
    // Releases the reference.
    void RemoveHandler(int ref);

    // ---- mappings (InputMapperEditing.cpp) ----
    // An index out of range changes nothing and prints a "ScriptError" line
    // naming `what`.
    void AddMapping(const EventMapping& mapping);
    bool DeleteMapping(int index);
    bool SetMappingInput(int index, int code);
    bool SetMappingEvent(int index, int event);
    bool SetMappingControllerOverride(int index, int controller);
    // The name is cut at its last "(": OnClick(x) is stored as OnClick.
    bool SetMappingCallback(int index, const String& name);
    bool SetMappingCallbackRef(int index, const String& name, int ref);
    void Clear();
    void AddNativeMapping(int code, int event, NativeCallback callback, int controllerOverride = -1);
    bool AddMappingCallback(int index, NativeCallback callback);

    // Lua registry references of handler objects, ascending.
    Set<int> mHandlers;
    String mName;
    bool mbActive = false;
    DCArray<EventMapping> mMappedEvents;
    // The cache record of this mapper; null outside the cache.
    HandleObjectInfo* mpObjectInfo = nullptr;

private:
    enum ListId { eListNone, eListActivation, eListActive };
    // A mapper is in one of them at most.
    using MapperList = LinkedList<InputMapper, 0>;
    void EnterList(MapperList& list, ListId id);
    void LeaveList();

    friend struct InputDispatchAccess;
    void Dispatch(const RawEvent& event);
    void CallMapping(int index, const RawEvent& event);
    void ReleaseFunctionRefs();
    void ReleaseHandlers();
    bool CheckIndex(int index, const char* what) const;

    ListId mListId = eListNone;

    static inline bool sbInputEnabled = false;
    static MapperList sActivationList;
    static MapperList sActiveList;
};
