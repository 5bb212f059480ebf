/*
 * Keeps a script callback list per event, the reference to the dialog-test function and the list
 * of timed texts. A timed text enters through AddTimedText, may be told to finish by
 * EndTimedTexts, and is deleted by a later Update once it reports done; ClearPending and the
 * destructor delete the rest without waiting. Each deletion takes the entry out of the list first,
 * because a destructor may reach back into the UI.
 */
#include "dialog/ui/DialogUI.h"

#include "dialog/seams/DialogLocalizationSeam.h"
#include "meta/CoreTypeDescriptions.h"
#include "script/ScriptManager.h"
#include "script/values/LUAFunction.h"

namespace {

int sTimedTextCreateChoresFlag = 0;

} // namespace

int* GetTimedTextCreateChoresFlag()
{
    return &sTimedTextCreateChoresFlag;
}

DialogUI::DialogUI()
{
    spUI = this;
}

DialogUI::~DialogUI()
{
    ScriptManager::ReleaseReference(mDlgTestRef);
    mDlgTestRef = 0;
    while (!mTimedTexts.IsEmpty()) {
        DialogTimedText* text = mTimedTexts[0].get();
        mTimedTexts.RemoveElement(0);
        delete text;
    }
    for (Callbacks& list : mCallbacks)
        list.Clear();
    // Cleared last, so that the timed texts deleted above can still reach the UI through Get, and
    // left alone when a newer object has taken the pointer.
    if (spUI == this)
        spUI = nullptr;
}

void DialogUI::Fire(Event event, int runId)
{
    int value = runId;
    mCallbacks[event].Call(&value, GetMetaClassDescription<int>());
}

void DialogUI::SetCallback(Event event, const String& functionName)
{
    Callbacks& list = mCallbacks[event];
    list.Clear();
    if (auto* callback = new LUAFunction(functionName))
        list.Add(callback);
}

void DialogUI::SetDlgTestCallback(const String& functionName)
{
    ScriptManager::ReleaseReference(mDlgTestRef);
    mDlgTestRef = ScriptManager::ReferenceFunction(functionName);
}

DialogTimedText* DialogUI::CreateTimedText(int runId, const DialogExchange* exchange)
{
    DialogTimedText* text = DialogLocalizationSeam::Get().CreateTimedText(runId, exchange);
    // The list owns the text from here on; the pointer returned is good only until the text is
    // deleted.
    if (text)
        AddTimedText(text);
    return text;
}

void DialogUI::AddTimedText(DialogTimedText* text)
{
    if (text)
        mTimedTexts.Add(Ptr<DialogTimedText>(text));
}

DialogTimedText* DialogUI::FindTimedTextByID(int runId) const
{
    for (const Ptr<DialogTimedText>& text : mTimedTexts) {
        if (text && text->GetRunId() == runId)
            return text.get();
    }
    return nullptr;
}

Ptr<PlaybackController> DialogUI::GetTimedTextController(const DialogTimedText* text)
{
    return text ? text->GetController() : Ptr<PlaybackController>();
}

void DialogUI::EndTimedTexts(int runId)
{
    const bool completeControllers = (*GetTimedTextCreateChoresFlag() & 1) != 0;
    // By index: ending one may add or delete others.
    for (int i = 0; i < mTimedTexts.GetSize(); ++i) {
        DialogTimedText* text = mTimedTexts[i].get();
        if (text && text->GetRunId() == runId)
            text->EndForRun(completeControllers);
    }
}

void DialogUI::ClearPending()
{
    DialogUI* ui = spUI;
    if (!ui)
        return;
    while (!ui->mTimedTexts.IsEmpty()) {
        DialogTimedText* text = ui->mTimedTexts[0].get();
        ui->mTimedTexts.RemoveElement(0);
        delete text;
    }
}

void DialogUI::Update()
{
    // The index moves on only past a text that stays, since a removal shifts the next one into its
    // place: with A done, B running and C done, A goes at 0, B is passed at 0 and C goes at 1.
    for (int i = 0; i < mTimedTexts.GetSize();) {
        DialogTimedText* text = mTimedTexts[i].get();
        if (text && !text->IsDone()) {
            ++i;
            continue;
        }
        // Out of the list before its destructor runs, which may reach the UI.
        mTimedTexts.RemoveElement(i);
        delete text;
    }
}
