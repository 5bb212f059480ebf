#pragma once

#include "resource/Ptr.h"

class PlaybackController;

// What the dialog UI keeps of a timed text: the stand-in of an exchange that
// has no chore, shown by the subtitle service. The UI owns it from the moment
// it is appended and deletes it, through this destructor, once it is done.
class DialogTimedText {
public:
    virtual ~DialogTimedText() = default;

    // The run the timed text belongs to.
    virtual int GetRunId() const = 0;
    // Set once it has shown everything it had to show.
    virtual bool IsDone() const = 0;
    virtual Ptr<PlaybackController> GetController() const = 0;
    // Its run ends: the subtitle, when there is one, finishes at once; with
    // `completeController` its controller, when there is one, completes; it
    // lets go of everything it holds.
    virtual void EndForRun(bool completeController) = 0;
};

// The global switch whose bit of value 1 makes timed texts create chores.
int* GetTimedTextCreateChoresFlag();
