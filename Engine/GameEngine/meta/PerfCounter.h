#pragma once

#include <cstdint>
#include <functional>

#include "containers/Map.h"
#include "core/list/LinkedList.h"
#include "core/text/String.h"

// A named profiling counter. Each counter keeps, per child counter that ran
// inside it, the calls and seconds spent; Print reports the tree on the console.
class PerfCounter : public ListNode<PerfCounter, 0> {
public:
    struct ChildCallInfo {
        ChildCallInfo();
        uint64_t mStartStamp; // time-stamp counter when the record was made
        int32_t mCallCount = 0;
        float mTime = 0.0f; // seconds
    };
    // The engine's Map, so reflection walks the children like any container.
    using ChildMap = Map<PerfCounter*, ChildCallInfo, std::less<PerfCounter*>>;

    explicit PerfCounter(const char* name);
    ~PerfCounter();
    PerfCounter(const PerfCounter&) = delete;
    PerfCounter& operator=(const PerfCounter&) = delete;

    // Adds one call of `seconds` to the child's record under this counter.
    void AddChildCall(PerfCounter* child, float seconds);

    // Prints the children, recursively, each level indented 4 more spaces,
    // with an "Other: " remainder line when total is above 0.0001 seconds.
    void Print(float totalSeconds);

    // The engine's end-of-frame hook; counters keep no per-frame state.
    static void EndFrame() {}

    static int GetCounterCount();
    // The first counter registered under the name, or null.
    static const PerfCounter* Find(const char* name);
    static int GetIndentation();
    static uint64_t ReadTimeStamp();

    String mName;
    int32_t mCallCount = 0;
    float mTime = 0.0f;
    ChildMap mChildren;
};
