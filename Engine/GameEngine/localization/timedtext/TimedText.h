#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "dialog/ui/DialogTimedText.h"
#include "localization/classic/LanguageResource.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class Chore;
class DialogExchange;
class PlaybackController;
class Subtitle;

// The lines of a classic exchange that has no chore, shown one after the
// other as subtitles on one controller, each for its voice's length or, with
// no voice, for its text's; the voice plays on the controller and the line's
// animation on its speaker. The first line starts at the first update; a
// line's completion starts the next; after the last, the dialog instance is
// told and the timed text is done (the dialog UI, its owner, deletes it).
//
// With the create-chores switch on when it is made, it plays a generated
// chore instead, and is done at the update after that chore completes. The
// mode is kept from construction: a switch changed meanwhile would leave it
// without the controller of the other mode.
//
// Lines are held by their "langres" handles, never by pointers into the game
// database, so a database switch meanwhile leaves nothing dangling. Main
// thread only.
class TimedText : public Periodic, public DialogTimedText {
public:
    static constexpr const char* kGeneratedChoreName = "TimedText-generated chore";
    static constexpr int32_t kGeneratedChorePriority = 9900;

    // The exchange's lines (an action actor's are left out); a line the game
    // database lacks keeps an empty entry, skipped when its turn comes.
    TimedText(int dlgInstanceId, const DialogExchange* exchange);
    // The same over line ids, in order.
    TimedText(int dlgInstanceId, const DCArray<int>& lineIds);
    ~TimedText() override;
    TimedText(const TimedText&) = delete;
    TimedText& operator=(const TimedText&) = delete;

    void Update() override;
    // The current line ends now and the rest are dropped; in chore mode the
    // generated chore completes when `completeChore`. The timed text is done
    // at the update after the completion.
    void Skip(bool completeChore = true);
    // The completion callback's target (either controller).
    void OnControllerComplete(PlaybackController* controller);

    // ---- what the dialog UI keeps of it
    int GetRunId() const override { return mDlgInstanceID; }
    bool IsDone() const override { return mbDone; }
    // The line controller; in chore mode the generated chore's.
    Ptr<PlaybackController> GetController() const override;
    void EndForRun(bool completeController) override { Skip(completeController); }

    bool IsChoreMode() const { return mbChoreMode; }
    Subtitle* GetSubtitle() const { return mpSubtitle; }
    Ptr<PlaybackController> GetLineController() const { return mpController; }
    Ptr<PlaybackController> GetChoreController() const { return mpChoreController; }
    int GetLineCount() const { return mLineCount; }
    int GetBeginSequenceIndex() const { return mBeginSequenceIndex; }
    int GetEndSequenceIndex() const { return mEndSequenceIndex; }

    // A line's letter-based length: its visible text's bytes times "Timed
    // Text Seconds Per Letter", at least "Timed Text Min Seconds".
    static float GetLetterLength(const LanguageResource& line);

private:
    void BuildLines(const DCArray<int>& lineIds);
    void PlayGeneratedChore(const DCArray<int>& lineIds);
    void StartNextLine();
    void Finish();
    static void RemoveCompletion(PlaybackController& controller, TimedText* target);

    Ptr<PlaybackController> mpController;
    Subtitle* mpSubtitle = nullptr;
    DCArray<Handle<LanguageResource>> mLines;
    int mNextLine = 0;
    int mLineCount = 0;
    bool mbAdvancePending = false;
    int mDlgInstanceID = -1;
    int mBeginSequenceIndex = -1;
    int mEndSequenceIndex = -1;
    bool mbDone = false;
    bool mbChoreMode = false;
    Ptr<PlaybackController> mpChoreController;
};
