#pragma once

#include <cstdint>

#include "containers/DArray.h"
#include "containers/DCArray.h"
#include "core/text/String.h"
#include "resource/Ptr.h"

class Agent;
class InputMapper;
class MetaClassDescription;

// The built-in table that turns pad buttons into engine input codes: one
// button may stand for several codes (the A button is both pad button 0 and
// the left mouse button). Built in code at start-up, never stored in a file;
// the one global mapper is counted and goes with its last Ptr. Main thread only.
class PlatformInputMapper {
public:
    struct EventMapping {
        int32_t mPlatformInputCode = 0;
        int32_t mInputCode = 0;

        static const char* GetMetaTypeName() { return "PlatformInputMapper::EventMapping"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    PlatformInputMapper() = default;
    PlatformInputMapper(const PlatformInputMapper&) = delete;
    PlatformInputMapper& operator=(const PlatformInputMapper&) = delete;

    // A new mapper with the built-in table becomes the global one; the
    // previous one is released.
    static void Initialize();
    // Releases the global mapper (its last reference frees it).
    static void Shutdown();
    static PlatformInputMapper* Get() { return spMapper.get(); }

    // Queues one raw event per row of the button, in table order, with the
    // row's input code and the other arguments as given; nothing without a
    // global mapper.
    static void QueuePlatformEvent(int platformCode, int type, float x, float y, Agent* agent, int controller,
                                   InputMapper* filter);
    // The pad buttons of the rows that give the input code, in table order;
    // empty without a global mapper.
    static DArray<int> FindPlatformCodes(int inputCode);

    // Ptr<PlatformInputMapper> counts through this; 0 deletes the mapper.
    void ModifyRefCount(int delta);
    int GetRefCount() const { return mRefCount; }

private:
    ~PlatformInputMapper() = default;

    int32_t mRefCount = 0;

public:
    String mName;
    DCArray<EventMapping> mMappedEvents;

private:
    static inline Ptr<PlatformInputMapper> spMapper;
};
