#pragma once

#include "animation/controllers/PlaybackController.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/run/DialogBaseInstance.h"

class DialogExchange;
class Z6Texture;

// An item while it plays (or while a choice or visibility question is asked
// of it): one exchange a visit, its chore at the exchanges' priority or a
// timed text when it has none, its scripts, rule actions and UI events, and
// which exchange the next visit plays under the item's playback mode. What
// lasts between visits is in the run-time state: "dlg visible", "dlg current
// exchange index", "dlg used exchange IDs" and one "sp_<index>" per exchange
// spoken in the current shuffle round. State that is missing, of another
// type or past the exchanges reads as the defaults. Main thread only.
class DialogItemInstance : public DialogBaseInstance<DialogItem> {
public:
    // Exchange chores play above every branch and item.
    static constexpr int kExchangePriority = 9900;

    // A new state is shuffled and made visible. `runId` -1: a temporary
    // instance of no run.
    DialogItemInstance(const Ptr<DialogItem>& item, const String& name, int runId, int priority);
    // Gives back its background chore when it still has it; unhooks and
    // lets go of the exchange's controller.
    ~DialogItemInstance() override;

    // The exchange's controller pauses and plays on.
    void Pause() override;
    void Resume() override;

    void Play();
    // The frame's step: a requested line advance, then the end step once the
    // exchange is done.
    void Update();
    bool IsFinished(String& jumpTarget) const;
    bool IsFinished() const { return mbFinished; }
    void OnExchangeDone(bool done);
    void AdvanceLine() { mbAdvanceRequest = true; }

    bool IsVisible();
    String GetDisplayText();
    String GetFirstLine();
    Handle<Z6Texture> GetTexture();
    const Ptr<DialogItem>& GetItem() const { return mpElement; }
    int GetExchangeExitTrigger() const { return mExchangeExitTrigger; }
    const Ptr<PlaybackController>& GetController() const { return mpController; }
    bool IsItemStarted() const { return mbItemStarted; }
    // An exchange began and has not ended.
    bool IsExchangePlaying() const { return mbExchangeStarted && !mbExchangeDone && !mbFinished; }

    // ---- the exchange a visit plays (DialogItemPlayback.cpp) ----
    // -1 when the item has no exchanges; a stored index outside them reads
    // as 0.
    int GetCurrentExchangeIndex();
    void SetCurrentExchangeIndex(int index);
    int GetNumVisibleExchanges();
    bool EnsureCurrentExchangeVisible();
    bool AdvanceToNextExchange();
    // A new round of a shuffling mode, avoiding `avoid` (-1: none).
    void Shuffle(int avoid);
    void ResetCurrentExchange();
    bool IsSpoken(int index);
    void SetSpoken(int index, bool spoken);
    void SetVisible(bool visible);
    bool IsStateVisible();

private:
    class ExchangeDone;

    void End();
    Ptr<DialogExchange> ExchangeAt(int index) const;
    bool IsExchangeVisible(int index) const;
    int Pick(const DCArray<int>& candidates) const;
    bool AdvanceFirstThenShuffle(int current, int count);

    bool mbExchangeDone = false;
    bool mbFinished = false;
    bool mbAdvanceRequest = false;
    bool mbItemStarted = false;
    bool mbExchangeStarted = false;
    String mJumpTarget;
    Ptr<PlaybackController> mpController;
    int mExchangeExitTrigger = 0;
};
