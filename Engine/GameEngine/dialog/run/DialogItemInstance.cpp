/*
 * Plays one visit to a dialog item, from its enter script to its end step. Play starts the current
 * exchange and returns without waiting for it; the chore's completion callback, or another caller
 * of OnExchangeDone, sets mbExchangeDone, and the next Update then runs End. End performs the rule
 * actions and exit scripts, settles the jump target and moves the item on to its next exchange.
 * Scripts and callbacks may end the run in between, so it is looked up by id when needed and not
 * kept as a member.
 */
#include "dialog/run/DialogItemInstance.h"

#include "core/console/ConsoleBase.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/run/DialogManager.h"
#include "dialog/seams/DialogLocalizationSeam.h"
#include "dialog/system/DialogDefaults.h"
#include "dialog/ui/DialogTimedText.h"
#include "dialog/ui/DialogUI.h"
#include "dlg/rules/Rule.h"
#include "dlg/seams/DlgServicesSeam.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "render/textures/Z6Texture.h"
#include "script/ScriptManager.h"

namespace {

constexpr const char* kChannel = "Dialog System";

void Fire(DialogUI::Event event, int runId)
{
    if (DialogUI* ui = DialogUI::Get())
        ui->Fire(event, runId);
}

void RunScript(const String& text)
{
    if (!text.empty())
        ScriptManager::ExecuteCommand(text);
}

void PerformRuleActions(DialogBase& element)
{
    // The flag guards the dereference: GetRule is asked only of elements that say they have a
    // rule.
    if (element.mFlags.Test(DialogBase::eHasRule))
        DlgServicesSeam::Get().RulePerformActions(*element.GetRule());
}

} // namespace

// The exchange chore's completion: the exchange is done. Equal to another
// when it ends the same item instance.
class DialogItemInstance::ExchangeDone : public FunctionBase {
public:
    explicit ExchangeDone(DialogItemInstance* target) : mpTarget(target) {}
    void* GetTarget() const override { return mpTarget; }
    bool IsEqual(const FunctionBase* other) const override
    {
        // A callback of another class fails the cast and compares unequal, so a search with a
        // temporary finds only the entry that ends this item.
        const auto* same = dynamic_cast<const ExchangeDone*>(other);
        return same && same->mpTarget == mpTarget;
    }
    // May delete this callback: nothing of it is touched afterwards. The
    // exchange-end callbacks run scripts from outside the run's step.
    void Call(void*, MetaClassDescription*) override
    {
        // Copied to the stack because OnExchangeDone deletes the matching entry of the
        // controller's list, which can be this very object.
        DialogItemInstance* target = mpTarget;
        const DialogInstance::Step step(dialog_instance_state::FindRun(target->GetRunId()));
        target->OnExchangeDone(true);
    }

private:
    DialogItemInstance* mpTarget;
};

DialogItemInstance::DialogItemInstance(const Ptr<DialogItem>& item, const String& name, int runId, int priority)
    : DialogBaseInstance(item, name, runId, priority)
{
    // A state left by an earlier visit is kept as it is, so the exchange position and a hidden
    // item carry over.
    if (mpElement && !HasRuntimeState()) {
        Shuffle(-1);
        SetVisible(true);
    }
}

DialogItemInstance::~DialogItemInstance()
{
    // Cut short (a choice made while it played, its branch gone): its chore
    // must not play on for the rest of the run.
    StopBackgroundChore();
    if (mpController) {
        // The hooked callback holds a raw pointer to this item and must leave the list before the
        // item is gone. The local one only serves as an equal key for the search.
        const ExchangeDone mine(this);
        Callbacks& callbacks = mpController->mCompletionCallbacks;
        for (FunctionBase* entry = callbacks.GetHead(); entry; entry = Callbacks::Next(entry)) {
            if (entry->IsEqual(&mine)) {
                // The search has to stop after this, since the next entry can no longer be read
                // from a deleted one.
                callbacks.Delete(entry);
                break;
            }
        }
        mpController = nullptr;
    }
}

void DialogItemInstance::Pause()
{
    if (mbPaused)
        return;
    mbPaused = true;
    if (mpController && !(mpController->mFlags & PlaybackController::eDone))
        mpController->Pause();
}

void DialogItemInstance::Resume()
{
    if (!mbPaused)
        return;
    mbPaused = false;
    // A controller that is already done is left alone, so resuming does not start a finished chore
    // again.
    if (mpController && !(mpController->mFlags & PlaybackController::eDone))
        mpController->Play();
}

Ptr<DialogExchange> DialogItemInstance::ExchangeAt(int index) const
{
    return mpElement ? mpElement->GetExchange(index) : Ptr<DialogExchange>();
}

void DialogItemInstance::Play()
{
    // These two record how far the visit gets: End does its scripts and links only with
    // mbItemStarted, and OnExchangeDone fires the exchange-end event only with mbExchangeStarted.
    mbItemStarted = false;
    mbExchangeStarted = false;
    if (!mpElement) {
        OnExchangeDone(true);
        return;
    }
    // With this bit even an item that proves invisible counts as started, so End still runs its
    // exit scripts, takes its branch link and advances the exchange.
    if (dialog_instance_state::BehaviorFlags() & DialogManager::eBCItemExecuteBehavior)
        mbItemStarted = true;
    if (!IsVisible()) {
        OnExchangeDone(true);
        return;
    }
    mbItemStarted = true;
    Fire(DialogUI::eItemBegin, mRunId);
    if (DialogInstance* run = dialog_instance_state::FindRun(mRunId))
        run->SetEndNotification(mpElement->mbSpoken);
    StartBackgroundChore();
    RunScript(mpElement->mEnterScript);

    // Read only now, because IsVisible may have moved on from a hidden exchange and the enter
    // script may have changed the state.
    const int index = GetCurrentExchangeIndex();
    const Ptr<DialogExchange> exchange = ExchangeAt(index);
    // An item without exchanges is done at once, but having started it still gets its exit script
    // and branch link from End.
    if (index < 0 || !exchange) {
        OnExchangeDone(true);
        return;
    }
    mbExchangeStarted = true;
    Fire(DialogUI::eExchangeBegin, mRunId);

    DialogManager* manager = DialogManager::Get();
    if (PropertySet* state = GetRuntimeState()) {
        const Symbol key(dialog_defaults::kUsedExchangeIDs);
        DCArray<unsigned int> used;
        // A missing list leaves `used` empty. The first visit adds the ID; a later one finds it
        // and reports a repeat instead of adding it twice.
        state->GetKeyValue(key, used, 1);
        bool repeated = false;
        for (unsigned int id : used)
            repeated = repeated || id == exchange->mUID;
        if (!repeated) {
            used.Add(exchange->mUID);
            state->SetKeyValue(key, used, true);
        } else if (manager) {
            manager->CallExchangeRepeatedCallback(exchange->mUID);
        }
    }
    RunScript(exchange->mEnterScript);
    // The enter script may already have ended the exchange, and its chore must not start after
    // that.
    if (mbExchangeDone)
        return;

    Chore* chore = exchange->mhChore.GetObject();
    if (!chore) {
        // Nothing on this path marks the exchange done, so the item waits until OnExchangeDone is
        // called from elsewhere.
        if (DialogUI* ui = DialogUI::Get())
            ui->CreateTimedText(mRunId, exchange.get());
        mpController = nullptr;
        if (*GetTimedTextCreateChoresFlag() & 1)
            ConsolePrintf(0, nullptr,
                          "Dialog Exchange \"%s:%s has no chore!\nThis will cause odd side effects outside of the "
                          "Tool!\n",
                          mpElement->GetResourceName().c_str(), mpElement->mName.c_str());
        return;
    }
    // The id is set only while the chore is created and started, and goes back to -1 below even
    // when no controller was made.
    if (manager)
        manager->SetChorePlayingId(mRunId);
    const Ptr<PlaybackController> controller(PlaybackController::Create());
    if (controller) {
        chore->CreatePlayback(kExchangePriority, manager ? &manager->GetChoreAgentRemap() : nullptr, controller, false);
        // Hooked before Play, so a completion during the start is not missed.
        controller->mCompletionCallbacks.Add(new ExchangeDone(this));
        controller->mFlags &= ~PlaybackController::eLooping;
        controller->Play();
        mpController = controller;
    }
    if (manager)
        manager->SetChorePlayingId(-1);
    // Without a controller no completion callback would ever come and the item would wait for
    // good.
    if (!controller)
        OnExchangeDone(true);
}

void DialogItemInstance::OnExchangeDone(bool done)
{
    // Done once: a timed text and a branch cutting the item short may both
    // say so.
    if (done && mbExchangeDone)
        return;
    // A call with false only clears the mark: the controller plays on and no event is fired.
    mbExchangeDone = done;
    if (!done)
        return;
    if (mpController) {
        // The local reference keeps the controller alive while its list is edited, even if the
        // member held the last one.
        const Ptr<PlaybackController> controller = mpController;
        mpController = nullptr;
        const ExchangeDone mine(this);
        Callbacks& callbacks = controller->mCompletionCallbacks;
        for (FunctionBase* entry = callbacks.GetHead(); entry; entry = Callbacks::Next(entry)) {
            if (entry->IsEqual(&mine)) {
                callbacks.Delete(entry);
                break;
            }
        }
    }
    if (mbExchangeStarted)
        Fire(DialogUI::eExchangeEnd, mRunId);
}

void DialogItemInstance::Update()
{
    if (mbAdvanceRequest) {
        // Cleared before the call, so a request made from within it is kept for the next update.
        mbAdvanceRequest = false;
        DialogLocalizationSeam::Get().AdvanceSubtitleOfRun(mRunId);
    }
    // End sets mbFinished, which keeps a later Update from running the exit scripts and rule
    // actions a second time.
    if (mbExchangeDone && !mbFinished)
        End();
}

void DialogItemInstance::End()
{
    String choreName;
    DialogInstance* run = nullptr;
    const bool took = TakeBackgroundChore(choreName, run);
    if (mbItemStarted && mpElement) {
        DialogItem& item = *mpElement;
        String link;
        // Read before AdvanceToNextExchange overwrites the stored index, which from then on names
        // the next visit's exchange.
        const int index = GetCurrentExchangeIndex();
        if (const Ptr<DialogExchange> exchange = ExchangeAt(index)) {
            PerformRuleActions(*exchange);
            RunScript(exchange->mExitScript);
            link = exchange->mBranchLink;
            mExchangeExitTrigger = exchange->mExitTrigger;
        }
        // With item link "A" and exchange link "B" the jump goes to "B" and a warning is printed;
        // without an exchange link it goes to "A".
        if (!link.empty()) {
            mJumpTarget = link;
            if (!item.mBranchLink.empty())
                ConsolePrintf(0, kChannel,
                              "Warning, item %s has branch jump for both item (%s) and exchange (%s), using "
                              "exchange\n",
                              item.mName.c_str(), item.mBranchLink.c_str(), link.c_str());
        } else if (!item.mBranchLink.empty()) {
            mJumpTarget = item.mBranchLink;
        }
        // Comes before the item's rule actions and exit script, so these already see the state of
        // the next visit, including an item just hidden by a die-off mode.
        AdvanceToNextExchange();
        PerformRuleActions(item);
        // Set ahead of the exit script and the item-end event, so both already find the item
        // finished with its jump target. The assignment at the end covers items that never
        // started.
        mbFinished = true;
        RunScript(item.mExitScript);
        Fire(DialogUI::eItemEnd, mRunId);
    }
    // Scripts may have ended the run meanwhile: it is asked for again.
    if (took && (run = dialog_instance_state::FindRun(mRunId)) != nullptr)
        run->RemoveBGChore(choreName);
    mbFinished = true;
}

// The caller's string is untouched until the item is finished; after that it may be set to empty,
// when neither link was given.
bool DialogItemInstance::IsFinished(String& jumpTarget) const
{
    if (mbFinished)
        jumpTarget = mJumpTarget;
    return mbFinished;
}

// Asking can change the state: a hidden current exchange makes EnsureCurrentExchangeVisible
// advance the item. The checks short-circuit, so an item hidden by its own state is not advanced.
bool DialogItemInstance::IsVisible()
{
    if (!mpElement)
        return false;
    DialogItem& item = *mpElement;
    bool visible = IsStateVisible();
    visible = visible && (item.GetNumExchanges() == 0 || EnsureCurrentExchangeVisible());
    visible = visible && item.IsDependentVisBranchVisible();
    if (visible && item.mFlags.Test(DialogBase::eHasRule))
        visible = DlgServicesSeam::Get().RuleTestConditions(*item.GetRule());
    return visible;
}

String DialogItemInstance::GetDisplayText()
{
    if (!mpElement)
        return String();
    // The item's own text is the fallback for an exchange without lines, unless the behavior flag
    // admits it, and for an exchange whose text is empty.
    if (mpElement->GetNumExchanges() > 0 && EnsureCurrentExchangeVisible()) {
        const Ptr<DialogExchange> exchange = ExchangeAt(GetCurrentExchangeIndex());
        const bool allowEmpty = dialog_instance_state::BehaviorFlags() & DialogManager::eAllowDispTextForEmptyExchanges;
        if (exchange && (exchange->GetNumLines() > 0 || allowEmpty)) {
            const String text = exchange->mDispTextProxy.GetText(true);
            if (!text.empty())
                return text;
        }
    }
    return mpElement->mDispTextProxy.GetText(true);
}

String DialogItemInstance::GetFirstLine()
{
    if (!mpElement || mpElement->GetNumExchanges() == 0 || !EnsureCurrentExchangeVisible())
        return String();
    const Ptr<DialogExchange> exchange = ExchangeAt(GetCurrentExchangeIndex());
    const Ptr<DialogLine> line = exchange ? exchange->GetLine(0) : Ptr<DialogLine>();
    return line ? line->mLangResProxy.GetText(true) : String();
}

Handle<Z6Texture> DialogItemInstance::GetTexture()
{
    if (!mpElement)
        return Handle<Z6Texture>();
    // Unlike the text getters, this takes the stored exchange even when it is hidden and does not
    // advance. A texture without an object gives way to the item's.
    const Ptr<DialogExchange> exchange = ExchangeAt(GetCurrentExchangeIndex());
    if (exchange && exchange->mhTexture.GetObject())
        return exchange->mhTexture;
    return mpElement->mhTexture;
}
