/*
 * Shows the lines of a dialog exchange one after another as subtitles, each for the length of its
 * voice or, failing that, of its text. Bit 0 of the create-chores flag, read once at construction,
 * selects another mode that plays a single generated chore instead. In both modes a controller's
 * completion only marks an advance as pending; Update then starts the next line or finishes.
 * Finishing happens once and reports the dialog instance id through DialogRunLinks, so Update has
 * to keep being called until then.
 */
#include "localization/timedtext/TimedText.h"

#include <algorithm>

#include "acting/maps/ActorAgentMapper.h"
#include "animation/chores/Chore.h"
#include "animation/controllers/PlaybackController.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogLine.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/run/DialogRunLinks.h"
#include "dlg/text/LineText.h"
#include "localization/classic/LanguageDatabase.h"
#include "localization/subtitles/Subtitle.h"
#include "media/sound/SoundResources.h"
#include "propertyset/CountedMethod1.h"
#include "resource/HandleObjectInfo.h"
#include "shell/GameEngine.h"

namespace {

using CompletionCallback = Method1<TimedText, PlaybackController, Ptr<TimedText>>;

// Works on a copy, so the line keeps its brackets. A line that is all bracketed text comes back
// empty: it adds no letter time and cannot begin or end the sequence.
String VisibleText(const LanguageResource& line)
{
    String text = line.GetText();
    dialog_text::StripBracketedText(text);
    return text;
}

// Elements that are not lines are left out, but a line that cannot be resolved still gets an
// entry, -1. A null exchange, or one without an owner, gives an empty list.
DCArray<int> ExchangeLineIds(const DialogExchange* exchange)
{
    DCArray<int> ids;
    DialogResource* owner = exchange ? exchange->GetOwner() : nullptr;
    if (!owner)
        return ids;
    for (const DialogExchange::ExchangeElem& elem : exchange->mElems) {
        if (elem.mType != DialogExchange::ExchangeElem::eLine)
            continue;
        const Ptr<DialogLine> line = owner->GetResLine(elem.mID);
        ids.Add(line ? line->mLangResProxy.mLangID : -1);
    }
    return ids;
}

} // namespace

TimedText::TimedText(int dlgInstanceId, const DialogExchange* exchange)
    : TimedText(dlgInstanceId, ExchangeLineIds(exchange))
{
}

TimedText::TimedText(int dlgInstanceId, const DCArray<int>& lineIds)
    : mDlgInstanceID(dlgInstanceId), mbChoreMode((*GetTimedTextCreateChoresFlag() & 1) != 0)
{
    if (mbChoreMode)
        PlayGeneratedChore(lineIds);
    else
        BuildLines(lineIds);
}

// The completion callbacks come off before the controllers are released, because a controller that
// someone else still holds could otherwise call into this object after its destruction.
TimedText::~TimedText()
{
    if (mpController) {
        RemoveCompletion(*mpController, this);
        mpController = nullptr;
    }
    delete mpSubtitle;
    mpSubtitle = nullptr;
    if (mpChoreController) {
        RemoveCompletion(*mpChoreController, this);
        // The controller deletes the chore with itself; the record must not
        // point at it meanwhile.
        if (Chore* chore = mpChoreController->GetObjData<Chore>(Symbol(kGeneratedChoreName), false))
            chore->mpHandleObjectInfo.reset();
        mpChoreController = nullptr;
    }
}

// Finds the callback by comparing with a probe made of the same target and method, so callbacks
// that others added stay in place. It returns right after the deletion, since the deleted entry
// can no longer lead to the next one.
void TimedText::RemoveCompletion(PlaybackController& controller, TimedText* target)
{
    const CompletionCallback probe(Ptr<TimedText>(target), &TimedText::OnControllerComplete);
    Callbacks& completion = controller.mCompletionCallbacks;
    for (FunctionBase* callback = completion.GetHead(); callback; callback = Callbacks::Next(callback)) {
        if (callback->IsEqual(&probe)) {
            completion.Delete(callback);
            return;
        }
    }
}

Ptr<PlaybackController> TimedText::GetController() const
{
    return mbChoreMode ? mpChoreController : mpController;
}

float TimedText::GetLetterLength(const LanguageResource& line)
{
    return std::max(GameEngine::GetTimedTextSecondsPerLetter() * float(VisibleText(line).size()),
                    GameEngine::GetTimedTextMinSeconds());
}

void TimedText::BuildLines(const DCArray<int>& lineIds)
{
    mpController = PlaybackController::Create();
    mpController->SetTime(0.0f);
    mpController->SetContribution(1.0f);
    mpController->mCompletionCallbacks.Add(
        new CompletionCallback(Ptr<TimedText>(this), &TimedText::OnControllerComplete));
    mpSubtitle = new Subtitle();
    DialogRunLinks::Get().SetControllerDialogInstanceId(*mpController, mDlgInstanceID);

    LanguageDatabase* db = GetGameLanguageDatabase().GetObject();
    for (const int id : lineIds) {
        LanguageResource* line = db ? db->GetResource(id) : nullptr;
        // Lines of action actors are dropped before they are stored, so they count neither in
        // mLineCount nor for the sequence bounds.
        if (line && ActorAgentMapper::IsActionActor(line->GetPrefix()))
            continue;
        mLines.Add(line ? Handle<LanguageResource>(line->GetName()) : Handle<LanguageResource>());
        // Finds the first and last entries with visible text. With entries empty, visible,
        // visible, all bracketed, the begin index becomes 1 and the end index 2; with a single
        // visible entry both are equal and that line gets both flags.
        if (line && !VisibleText(*line).empty()) {
            mEndSequenceIndex = mLines.GetSize() - 1;
            if (mBeginSequenceIndex == -1)
                mBeginSequenceIndex = mEndSequenceIndex;
        }
    }
    mLineCount = mLines.GetSize();
    // Nothing is shown yet: the first Update sees this and starts the first line.
    mbAdvancePending = true;
}

void TimedText::PlayGeneratedChore(const DCArray<int>& lineIds)
{
    // The chore carries no line: it only plays for its recomputed length, so
    // the lines need not be looked up.
    (void)lineIds;
    // Without a chore there is nothing to wait for: done at the first update.
    mbAdvancePending = true;
    auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    if (!chore)
        return;
    chore->SetLength(100.0f);
    chore->SetLength(-1.0f);
    HandleObjectInfo* record = HandleObjectInfo::Create(String(), GetMetaClassDescription<Chore>(), chore);
    if (!record) {
        GetMetaClassDescription<Chore>()->Delete(chore);
        return;
    }
    chore->mpHandleObjectInfo = Ptr<HandleObjectInfo>(record);

    // From here on a controller exists whose completion can set this again, so waiting is
    // possible.
    mbAdvancePending = false;
    mpChoreController = PlaybackController::Create();
    mpChoreController->mFlags |= PlaybackController::eGeneratedChore;
    mpChoreController->SetTime(0.0f);
    mpChoreController->SetContribution(1.0f);
    mpChoreController->mCompletionCallbacks.Add(
        new CompletionCallback(Ptr<TimedText>(this), &TimedText::OnControllerComplete));
    // The controller owns the chore from here on and deletes it with itself.
    if (!mpChoreController->AddObjData<Chore>(Symbol(kGeneratedChoreName), chore)) {
        chore->mpHandleObjectInfo.reset();
        GetMetaClassDescription<Chore>()->Delete(chore);
        // The callback is already registered, so completing the controller marks the advance and
        // the next Update finishes.
        mpChoreController->Complete();
        return;
    }
    chore->CreatePlayback(kGeneratedChorePriority, nullptr, mpChoreController, false);
    mpChoreController->Play();
}

// Only sets the mark. The next line restarts this same controller, so that work waits for Update
// instead of running inside the completion.
void TimedText::OnControllerComplete(PlaybackController*)
{
    mbAdvancePending = true;
}

// Does not finish by itself. With the list emptied, the next pending advance finds no line and
// ends the text; in chore mode that advance comes from completing the chore's controller.
void TimedText::Skip(bool completeChore)
{
    if (mpSubtitle)
        mpSubtitle->AdvanceToEnd();
    if (completeChore && mpChoreController)
        mpChoreController->Complete();
    mLines.Clear();
    mNextLine = 0;
}

void TimedText::Finish()
{
    // Both marks are set before the notification, so an Update called from within it returns at
    // once.
    mbAdvancePending = false;
    mbDone = true;
    DialogRunLinks::Get().DialogInstanceOnTimedTextDone(mDlgInstanceID);
}

void TimedText::Update()
{
    if (!mbAdvancePending || mbDone)
        return;
    if (mbChoreMode)
        Finish();
    else
        StartNextLine();
}

void TimedText::StartNextLine()
{
    // Each line gets a new subtitle, while the one controller is stopped and rewound for reuse.
    delete mpSubtitle;
    mpSubtitle = new Subtitle();
    mpController->Stop();
    mpController->SetTime(0.0f);

    // The bits go by the entry actually taken: an empty entry before a
    // visible line must not cost that line its begin or end.
    LanguageResource* line = nullptr;
    Handle<LanguageResource> handle;
    int index = -1;
    // Entries whose handle gives no line are passed over. `index` ends on the entry taken, while
    // mNextLine already points past it.
    while (!line && mNextLine < mLines.GetSize()) {
        index = mNextLine++;
        handle = mLines[index];
        line = handle.GetObject();
    }
    if (!line) {
        Finish();
        return;
    }
    if (index == mBeginSequenceIndex)
        mpSubtitle->mFlags |= Subtitle::eBeginsSequence;
    if (index == mEndSequenceIndex)
        mpSubtitle->mFlags |= Subtitle::eEndsSequence;

    float duration = GetLetterLength(*line);
    const HandleBase voice = line->GetVoiceSound();
    if (voice.GetHandleObjectInfo()) {
        const float length = SoundResources::Get().GetSoundLength(voice);
        // A negative length keeps the letter-based duration and attaches no sound; zero is
        // accepted as a real length.
        if (length >= 0.0f) {
            duration = length;
            // The sound ends with this line: the controller's completion
            // lets go of it before the next line restarts the controller.
            SoundResources::Get().AttachSoundToController(voice, *mpController);
            mpController->mFlags |= PlaybackController::eVoice;
        }
    }
    // The length must be set before playing, since the controller's completion is what brings on
    // the next line.
    mpController->SetLength(duration);
    mpSubtitle->DisplayLanguageResource(mpController, handle);
    mpController->Play();
    line->PlayOnSpeaker(mpController);
    mbAdvancePending = false;
}
