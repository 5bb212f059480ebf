#include "localization/timedtext/TimedText.h"

#include <algorithm>

#include "acting/maps/ActorAgentMapper.h"
#include "animation/controllers/PlaybackController.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogLine.h"
#include "dialog/resource/DialogResource.h"
#include "dlg/text/LineText.h"
#include "localization/classic/LanguageDatabase.h"
#include "localization/subtitles/Subtitle.h"
#include "propertyset/CountedMethod1.h"
#include "shell/GameEngine.h"
#include "shell/seams/DialogSeam.h"
#include "shell/seams/SoundSeam.h"

namespace {

using CompletionCallback = Method1<TimedText, PlaybackController, Ptr<TimedText>>;

String VisibleText(const LanguageResource& line)
{
    String text = line.GetText();
    dialog_text::StripBracketedText(text);
    return text;
}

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

TimedText::TimedText(int dlgInstanceId, const DCArray<int>& lineIds) : mDlgInstanceID(dlgInstanceId)
{
    Build(lineIds);
}

TimedText::~TimedText()
{
    if (mpController) {
        const CompletionCallback probe(Ptr<TimedText>(this), &TimedText::OnControllerComplete);
        Callbacks& completion = mpController->mCompletionCallbacks;
        for (FunctionBase* callback = completion.GetHead(); callback; callback = Callbacks::Next(callback)) {
            if (callback->IsEqual(&probe)) {
                completion.Delete(callback);
                break;
            }
        }
        mpController = nullptr;
    }
    delete mpSubtitle;
}

float TimedText::GetLetterLength(const LanguageResource& line)
{
    return std::max(GameEngine::GetTimedTextSecondsPerLetter() * float(VisibleText(line).size()),
                    GameEngine::GetTimedTextMinSeconds());
}

void TimedText::Build(const DCArray<int>& lineIds)
{
    mpController = PlaybackController::Create();
    mpController->SetTime(0.0f);
    mpController->SetContribution(1.0f);
    mpController->mCompletionCallbacks.Add(
        new CompletionCallback(Ptr<TimedText>(this), &TimedText::OnControllerComplete));
    mpSubtitle = new Subtitle();
    DialogSeam::Get().SetControllerDialogInstanceId(*mpController, mDlgInstanceID);

    LanguageDatabase* db = GetGameLanguageDatabase().GetObject();
    for (const int id : lineIds) {
        LanguageResource* line = db ? db->GetResource(id) : nullptr;
        if (line && ActorAgentMapper::IsActionActor(line->GetPrefix()))
            continue;
        mLines.Add(line ? Handle<LanguageResource>(line->GetName()) : Handle<LanguageResource>());
        if (line && !VisibleText(*line).empty()) {
            mEndSequenceIndex = mLines.GetSize() - 1;
            if (mBeginSequenceIndex == -1)
                mBeginSequenceIndex = mEndSequenceIndex;
        }
    }
    mLineCount = mLines.GetSize();
    mbAdvancePending = true;
}

void TimedText::OnControllerComplete(PlaybackController*)
{
    mbAdvancePending = true;
}

void TimedText::Skip()
{
    if (mpSubtitle)
        mpSubtitle->AdvanceToEnd();
    mLines.Clear();
    mNextLine = 0;
}

void TimedText::Finish()
{
    mbAdvancePending = false;
    mbDone = true;
    DialogSeam::Get().DialogInstanceOnTimedTextDone(mDlgInstanceID);
}

void TimedText::Update()
{
    if (!mbAdvancePending || mbDone)
        return;
    delete mpSubtitle;
    mpSubtitle = new Subtitle();
    mpController->Stop();
    mpController->SetTime(0.0f);

    // The bits go by the entry actually taken: an empty entry before a
    // visible line must not cost that line its begin or end.
    LanguageResource* line = nullptr;
    Handle<LanguageResource> handle;
    int index = -1;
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
        const float length = SoundSeam::Get().GetSoundLength(voice);
        if (length >= 0.0f) {
            duration = length;
            mpController->mFlags |= PlaybackController::eVoice;
        }
    }
    mpController->SetLength(duration);
    mpSubtitle->DisplayLanguageResource(mpController, handle);
    mpController->Play();
    mbAdvancePending = false;
}
