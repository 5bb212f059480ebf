// Subtitles: the per-frame events, the hidden rules, text and sequences.

#include "animation/controllers/PlaybackController.h"
#include "containers/Set.h"
#include "dialog/run/DialogRunLinks.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/text/LineText.h"
#include "localization/subtitles/Subtitle.h"
#include "meta/GetMetaClassDescription.h"

// Defined in Subtitle.cpp beside the shared state; declared here because the class header does not
// offer it.
Set<String>& SubtitleActiveSequences();

namespace {

// "Is Silent" hides a line unless a dialog-generated chore plays it.
bool HiddenByFlags(uint32_t flags, PlaybackController* controller)
{
    // Tested first, so this flag hides a line even in a generated chore, where a silent one would
    // show.
    if (flags & LanguageResource::eHideSubtitles)
        return true;
    if (!(flags & LanguageResource::eIsSilent))
        return false;
    return !controller || !(controller->GetRootController()->mFlags & PlaybackController::eGeneratedChore);
}

// Takes a copy because stripping edits the text. A line that is nothing but "[sighs]" counts as
// having no words and so sends no show or hide event.
bool HasWords(String text)
{
    dialog_text::StripBracketedText(text);
    return !text.empty();
}

} // namespace

void Subtitle::Update()
{
    PlaybackController* controller = mpController.get();
    if (!controller)
        return;
    const float current = controller->mEffectiveContribution;
    const float last = mLastContribution;
    // Stored before any callback runs: a release from inside a show callback then sees a showing
    // line and sends its hide, while one from inside a hide callback does not repeat it.
    mLastContribution = current;
    // From 0 to 0.4 shows and from 0.7 to 0 hides; from 0.4 to 0.7 is neither, so a fade sends no
    // further events.
    const bool shows = last <= 0.0f && current > 0.0f;
    const bool hides = last > 0.0f && current <= 0.0f;
    if (shows || hides) {
        // Held so that a callback that completes the chore cannot free it
        // here; each step stops when a callback destroyed this subtitle.
        const Ptr<PlaybackController> held = mpController;
        if (shows) {
            // The sequence begins before its first line shows and, below, ends after its last line
            // hides, so scripts see the line's events inside the sequence's.
            if ((mFlags & eBeginsSequence) && !BeginSequence())
                return;
            if (HasText() && !NotifyCreate())
                return;
        } else {
            if (HasText() && !NotifyDestroy())
                return;
            if ((mFlags & eEndsSequence) && !EndSequence())
                return;
        }
        // A callback released or replaced the controller. A pending advance stays set for the
        // update of whichever controller comes next.
        if (mpController.get() != controller)
            return;
    }
    if (!mbAdvanceToEnd)
        return;
    PlaybackController* root = controller->GetRootController().get();
    // The time left is measured on this line's controller but added to the root's time: 5 long at
    // 3 leaves 2, so a root at 10 jumps to 12.
    const float remaining = controller->mLength - controller->mSampleTime;
    root->SetTime(root->mSampleTime + remaining);
    root->mFlags |= PlaybackController::eTimeChanged;
    controller->mFlags |= PlaybackController::eAdvancedToEnd;
    mbAdvanceToEnd = false;
}

bool Subtitle::IsHidden()
{
    PlaybackController* controller = mpController.get();
    if (LanguageResource* line = mhLanguageResource.GetObject()) {
        if (HiddenByFlags(line->mFlags.mFlags, controller))
            return true;
        // A classic line is also hidden when its dialog instance is known and marked as not
        // spoken; an unknown instance does not hide it.
        bool spoken = true;
        return DialogRunLinks::Get().GetDialogInstanceSpoken(mDlgInstanceID, spoken) && !spoken;
    }
    if (LanguageRes* line = mhLanguageRes.GetObject())
        return HiddenByFlags(line->mFlags.mFlags, controller);
    return false;
}

bool Subtitle::HasText()
{
    if (LanguageResource* line = mhLanguageResource.GetObject())
        return HasWords(line->GetText());
    if (LanguageRes* line = mhLanguageRes.GetObject()) {
        LanguageDB* db = nullptr;
        // Looked up again by id to learn which database holds the line, since the text depends on
        // that database's active localization.
        LanguageRes* found = LanguageDB::FindLanguageRes(line->mID, &db, false);
        return found && db && HasWords(found->GetText(db->GetActiveLocalizeInfo()));
    }
    return false;
}

bool Subtitle::Call(Callbacks& callbacks)
{
    // Checked after the call because a callback may delete this subtitle; the id is passed from a
    // local copy for the same reason.
    const WeakPointer<Subtitle> alive(this);
    int id = mID;
    callbacks.Call(&id, GetMetaClassDescription<int>());
    return bool(alive);
}

bool Subtitle::NotifyCreate()
{
    // A hidden line skips the callbacks and reports true, as nothing ran that could have destroyed
    // the subtitle.
    return IsHidden() || Call(GetCreateCallbacks());
}

bool Subtitle::NotifyDestroy()
{
    return IsHidden() || Call(GetDestroyCallbacks());
}

bool Subtitle::BeginSequence()
{
    Set<String>& active = SubtitleActiveSequences();
    const bool hidden = IsHidden();
    // Decided before the insertion, which would make the set non-empty. If A opens and then B,
    // scripts hear one beginning, for A; a hidden line opens nothing.
    const bool notify = !GetBeginSequenceCallbacks().IsEmpty() && !hidden && active.empty();
    if (!hidden)
        active.insert(mSequenceName);
    return !notify || Call(GetBeginSequenceCallbacks());
}

bool Subtitle::EndSequence()
{
    if (IsHidden())
        return true;
    Set<String>& active = SubtitleActiveSequences();
    // A name that was not open ends nothing. With A and B open, erasing A stays silent and erasing
    // B calls the end callbacks.
    if (!active.erase(mSequenceName) || !active.empty())
        return true;
    return Call(GetEndSequenceCallbacks());
}
