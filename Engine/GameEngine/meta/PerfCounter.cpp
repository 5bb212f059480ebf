/*
 * Keeps a process-wide registry of named counters and prints the time spent in their children as a
 * tree. A counter enters the registry when constructed and leaves it when destroyed. The
 * registry's lock covers those steps, lookup and counting, but not the child records or the print
 * indentation.
 */
#include "meta/PerfCounter.h"

#include <mutex>

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"
#include "core/time/ClockSources.h"

namespace {

struct CounterList {
    std::mutex mLock;
    LinkedList<PerfCounter, 0> mCounters;
};

// Counters are static objects of many files: the list exists from first use.
CounterList& Counters()
{
    // The list is complete before the first counter's constructor ends, so at exit it outlives the
    // static counters registered in it.
    static CounterList list;
    return list;
}

int gIndentation = 0;

} // namespace

uint64_t PerfCounter::ReadTimeStamp()
{
    return ReadCpuTimeStamp();
}

PerfCounter::ChildCallInfo::ChildCallInfo() : mStartStamp(ReadTimeStamp()) {}

PerfCounter::PerfCounter(const char* name) : mName(name ? name : "")
{
    CounterList& list = Counters();
    std::lock_guard<std::mutex> lock(list.mLock);
    list.mCounters.Insert(nullptr, this);
}

PerfCounter::~PerfCounter()
{
    CounterList& list = Counters();
    std::lock_guard<std::mutex> lock(list.mLock);
    list.mCounters.Remove(this);
}

int PerfCounter::GetCounterCount()
{
    CounterList& list = Counters();
    std::lock_guard<std::mutex> lock(list.mLock);
    return list.mCounters.GetCount();
}

// The lock is released on return, so the caller must know that the counter found stays alive while
// it is used.
const PerfCounter* PerfCounter::Find(const char* name)
{
    CounterList& list = Counters();
    std::lock_guard<std::mutex> lock(list.mLock);
    for (PerfCounter* counter = list.mCounters.GetHead(); counter; counter = LinkedList<PerfCounter, 0>::Next(counter))
        if (counter->mName == name)
            return counter;
    return nullptr;
}

int PerfCounter::GetIndentation()
{
    return gIndentation;
}

void PerfCounter::AddChildCall(PerfCounter* child, float seconds)
{
    // The first call for a child creates its record with zero totals; later calls add to the same
    // one.
    ChildCallInfo& info = mChildren[child];
    ++info.mCallCount;
    info.mTime += seconds;
}

void PerfCounter::Print(float totalSeconds)
{
    // The report goes to the console, which serves the main thread only.
    ConsoleBase* console = Thread::IsMainThread() ? GetEngineConsole() : nullptr;
    if (console == nullptr)
        return;
    console->mLevel = 0;
    console->mpChannel = nullptr;
    // The indentation is shared by the whole recursion and taken back at the end: children print
    // at 4 spaces, grandchildren at 8.
    gIndentation += 4;
    float sum = 0.0f;
    for (auto& [child, info] : mChildren) {
        for (int i = 0; i < gIndentation; ++i)
            *console << " ";
        *console << child->mName << " : " << info.mTime << " (" << info.mCallCount << ")\n";
        // The child's time under this counter becomes the total for its own subtree, so its
        // remainder line is measured against that.
        child->Print(info.mTime);
        sum += info.mTime;
    }
    // With a total of 2.0 and children of 0.5 and 1.25 seconds, the remainder is 0.25. Counters
    // without children print no such line.
    if (!mChildren.empty() && totalSeconds > 0.0001f) {
        for (int i = 0; i < gIndentation; ++i)
            *console << " ";
        *console << "Other: " << (totalSeconds - sum) << "\n";
    }
    gIndentation -= 4;
}
