#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "localization/classic/LanguageResource.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class DialogExchange;
class PlaybackController;
class Subtitle;

// The lines of a classic exchange that has no chore, shown one after the
// other as subtitles on one controller, each for its voice's length or, with
// no voice, for its text's. The first line starts at the first update; a
// line's completion starts the next; after the last, the dialog instance is
// told and the timed text is done (its owner deletes it).
//
// Lines are held by their "langres" handles, never by pointers into the game
// database, so a database switch meanwhile leaves nothing dangling. Main
// thread only.
class TimedText : public Periodic {
public:
    // The exchange's lines (an action actor's are left out); a line the game
    // database lacks keeps an empty entry, skipped when its turn comes.
    TimedText(int dlgInstanceId, const DialogExchange* exchange);
    // The same over line ids and their speakers, in order.
    TimedText(int dlgInstanceId, const DCArray<int>& lineIds);
    ~TimedText() override;

    void Update() override;
    // The current line ends now and the rest are dropped: the timed text is
    // done at the update after the line's completion.
    void Skip();
    // The completion callback's target.
    void OnControllerComplete(PlaybackController* controller);

    bool IsDone() const { return mbDone; }
    Subtitle* GetSubtitle() const { return mpSubtitle; }
    Ptr<PlaybackController> GetController() const { return mpController; }
    int GetLineCount() const { return mLineCount; }
    int GetBeginSequenceIndex() const { return mBeginSequenceIndex; }
    int GetEndSequenceIndex() const { return mEndSequenceIndex; }

    // A line's letter-based length: its visible text's bytes times "Timed
    // Text Seconds Per Letter", at least "Timed Text Min Seconds".
    static float GetLetterLength(const LanguageResource& line);

private:
    void Build(const DCArray<int>& lineIds);
    void Finish();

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
};
