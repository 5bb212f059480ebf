#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acting/tests/idles/MoodIdleTestSupport.h"
#include "dialog/elements/DialogDialog.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/resource/DialogResource.h"
#include "dialog/run/DialogManager.h"
#include "dialog/ui/DialogUI.h"

namespace dialog_run_test {

// Records the run ids it is called with; unlinks itself from `list` on its
// first call when asked.
class IdRecorder : public FunctionBase {
public:
    IdRecorder(std::vector<int>& calls, Callbacks* unlinkFrom = nullptr, int tag = 0)
        : mCalls(calls), mpUnlinkFrom(unlinkFrom), mTag(tag)
    {
    }
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription*) override
    {
        mCalls.push_back(mTag ? mTag : *static_cast<int*>(value));
        if (Callbacks* list = mpUnlinkFrom) {
            mpUnlinkFrom = nullptr;
            list->Delete(this);
        }
    }

private:
    std::vector<int>& mCalls;
    Callbacks* mpUnlinkFrom;
    int mTag;
};

// The agents, moods and playback of the mood-idle fixture with the classic
// dialogs installed over them, and "talk.dlg" in the cache: dialogs "Intro"
// and "Outro", solo item "Bark", and "Both", a dialog and a solo item.
class DialogRunTest : public mood_idle_test::MoodIdleTest {
protected:
    void SetUp() override
    {
        MoodIdleTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eDialog>();
        InstallDialog();
        mpResource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
        mpResource->mName = "talk.dlg";
        Cache().AddObject<DialogResource>("talk.dlg", mpResource);
        for (const char* name : {"Intro", "Outro", "Both"}) {
            Ptr<DialogDialog> dialog;
            mpResource->AddDialog(&dialog);
            dialog->mName = name;
        }
        for (const char* name : {"Bark", "Both"}) {
            Ptr<DialogItem> item;
            mpResource->AddSoloItem(&item);
            item->mName = name;
        }
        DialogUI::Get()->GetCallbacks(DialogUI::eDialogBegin).Add(new IdRecorder(mBegun));
        DialogUI::Get()->GetCallbacks(DialogUI::eDialogEnd).Add(new IdRecorder(mEnded));
        mCapture.Clear();
    }
    void TearDown() override
    {
        UninstallDialog();
        MoodIdleTest::TearDown();
    }

    static DialogManager& Manager() { return *DialogManager::Get(); }
    static Handle<DialogResource> Talk() { return Handle<DialogResource>("talk.dlg"); }
    int Run(const char* name) { return Manager().RunDialog(Talk(), String(name), String()); }
    // A waiter on the run: its stop callbacks record the id.
    void Wait(int id)
    {
        DialogInstance* run = Manager().GetDialogInstance(id);
        ASSERT_NE(run, nullptr) << id;
        run->GetStopCallbacks().Add(new IdRecorder(mWoken));
    }

    DialogResource* mpResource = nullptr;
    std::vector<int> mBegun;
    std::vector<int> mEnded;
    std::vector<int> mWoken;
};

} // namespace dialog_run_test
