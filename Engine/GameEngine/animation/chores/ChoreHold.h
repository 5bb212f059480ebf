#pragma once

#include "resource/HandleLock.h"

class Chore;

// What a playing thing keeps of a chore while it reads the chore's control
// curves: the chore stays loaded (its cache record locked, when it has one)
// and counts as held, so that a curve removed meanwhile, which would free
// what is read, goes only once every hold is let go (Chore::
// RemoveControlValue). Chore agent instances hold from their binding to
// their completion, a chore's sounds while they read its pitch. A holder
// lets go only once it reads nothing of the chore. Main thread only.
class ChoreHold {
public:
    ChoreHold() = default;
    ~ChoreHold() { Release(); }
    ChoreHold(const ChoreHold&) = delete;
    ChoreHold& operator=(const ChoreHold&) = delete;

    // Lets go of the chore held before, then holds this one (null: none).
    void Hold(Chore* chore);
    // Holding nothing, does nothing.
    void Release();
    Chore* Get() const { return mpChore; }

private:
    Chore* mpChore = nullptr;
    HandleLock<Chore> mhChore;
};
