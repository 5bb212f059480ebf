#pragma once

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/object/UID.h"

// Calls queued for the end of the frame: each added function runs once, in
// the order added, in the next frame's system-message step. One process-wide
// list; its ids keep counting across restarts. Main thread only.
class PendingSystemMessages : public UID::Generator {
public:
    using Function = void (*)();

    // Queues the function; returns its id.
    int Add(Function function);
    // Runs every queued function, including those added while this runs,
    // then empties the list.
    void Process();
    int GetCount() const { return mOrder.GetSize(); }

    static PendingSystemMessages& GetInstance();

private:
    Map<int, Function> mCalls;
    DCArray<int> mOrder;
};
