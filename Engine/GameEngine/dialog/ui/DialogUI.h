#pragma once

#include "containers/Callbacks.h"
#include "containers/DCArray.h"
#include "core/text/String.h"
#include "dialog/ui/DialogTimedText.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class Animation;
class DialogExchange;
class PlaybackController;

// How the classic dialogs talk to the game's scripts, which draw the choices
// and follow a dialog's progress: one callback list per event, each called
// with the run id, the dialog-test function, and the timed texts that stand
// in for exchanges without a chore (deleted here once they are done). One
// object, made when the dialog library is installed. Main thread only.
class DialogUI : public Periodic {
public:
    enum Event {
        eNewChoice,
        eDialogBegin,
        eDialogEnd,
        eBranchBegin,
        eBranchEnd,
        eItemBegin,
        eItemEnd,
        eExchangeBegin,
        eExchangeEnd,
        eEventCount
    };

    DialogUI();
    // Lets go of the test function, deletes the timed texts and the owned
    // callbacks.
    ~DialogUI() override;

    // Null while the dialog library is not installed.
    static DialogUI* Get() { return spUI; }

    Callbacks& GetCallbacks(Event event) { return mCallbacks[event]; }
    // Every callback of the event, in list order, with the run id; a callback
    // may unlink itself.
    void Fire(Event event, int runId);
    // The script setters: the event's list emptied, then the named global
    // function appended as its one callback.
    void SetCallback(Event event, const String& functionName);

    // Drops the reference held, then references the named global function.
    void SetDlgTestCallback(const String& functionName);
    // Forgets the reference without letting go of it (the script state is
    // closing).
    void ClearDlgTestCallback() { mDlgTestRef = 0; }
    int GetDlgTestCallback() const { return mDlgTestRef; }

    // A timed text for an exchange of the run, from the localization seam,
    // appended to the list; null when none could be made.
    DialogTimedText* CreateTimedText(int runId, const DialogExchange* exchange);
    // Takes ownership; appended after the others.
    void AddTimedText(DialogTimedText* text);
    DialogTimedText* FindTimedTextByID(int runId) const;
    static Ptr<PlaybackController> GetTimedTextController(const DialogTimedText* text);
    // The run is over: each of its timed texts finishes its subtitle,
    // completes its controller when timed texts create chores, and lets go of
    // what it holds. They are deleted once done.
    void EndTimedTexts(int runId);
    // Deletes every timed text, the first first.
    static void ClearPending();
    const DCArray<Ptr<DialogTimedText>>& GetTimedTexts() const { return mTimedTexts; }

    // Deletes the timed texts that are done; the others keep their order.
    void Update() override;

    // Plays a line's animation on its speaker: the actor's agent (through the
    // actor map, then the dialog manager's chore-agent remap) takes the
    // animation on the controller. False, playing nothing, when the agent,
    // its animation manager or the animation is missing.
    static bool PlayOnSpeaker(const String& actor, const Handle<Animation>& animation,
                              const Ptr<PlaybackController>& controller);

private:
    static inline DialogUI* spUI = nullptr;

    Callbacks mCallbacks[eEventCount];
    int mDlgTestRef = 0;
    DCArray<Ptr<DialogTimedText>> mTimedTexts;
};

// The "SQL Use Only Local Database" preference (searching the preferences'
// parents); false without preferences or the key.
bool GetUseOnlyLocalDatabasePref();
