#include "core/text/DlgObjID.h"

#include <unistd.h>

#include <atomic>
#include <chrono>

const DlgObjID& DlgObjID::GetNullID()
{
    static const DlgObjID sNull;
    return sNull;
}

// The Symbol of a text that no two calls share: a process counter, the clock
// and the process, so ids renewed in different runs do not meet either.
void DlgObjID::NewID()
{
    static std::atomic<uint64_t> sCounter{0};
    const uint64_t ticks = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    for (;;) {
        const uint64_t serial = ++sCounter;
        const String text = String::Format("DlgObjID %llu %llu %d", (unsigned long long)serial,
                                           (unsigned long long)ticks, int(getpid()));
        mID = Symbol(text);
        if (mID.mCrc64 != 0 && !IsNull())
            return;
    }
}
