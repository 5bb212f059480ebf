#pragma once

#include <string>
#include <vector>

#include "animation/chores/Chore.h"
#include "core/math/RandomNumbers.h"
#include "dialog/elements/DialogBranch.h"
#include "dialog/elements/DialogDialog.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/run/DialogBranchInstance.h"
#include "dialog/run/DialogDialogInstance.h"
#include "dialog/run/DialogItemInstance.h"
#include "dialog/system/DialogDefaults.h"
#include "dialog/tests/run/DialogScriptTestSupport.h"
#include "shell/Periodic.h"

namespace dialog_run_test {

// Runs that play: the kinds' default sets made, the engine generator seeded,
// and a frame in the engine's order (controllers, the dialog manager, the
// periodic objects, among them the timed texts, which stand in for chores
// and are done at their first update). Content is made in "talk.dlg".
class DialogPlayTest : public DialogScriptTest {
protected:
    void SetUp() override
    {
        DialogScriptTest::SetUp();
        dialog_defaults::InitializeDialogSystem();
        RandomNumbers::Seed(1);
        mCapture.Clear();
    }
    void TearDown() override
    {
        Manager().Reset();
        DialogScriptTest::TearDown();
    }

    // Every UI event goes to the script log as "<event> <run id>".
    void RecordEvents()
    {
        static const char* const kEvents[DialogUI::eEventCount] = {"NewChoice",   "DialogBegin",   "DialogEnd",
                                                                   "BranchBegin", "BranchEnd",     "ItemBegin",
                                                                   "ItemEnd",     "ExchangeBegin", "ExchangeEnd"};
        for (int event = 0; event < DialogUI::eEventCount; ++event) {
            const std::string name = kEvents[event];
            ASSERT_EQ(Lua("function On" + name + "(id) Note('" + name + " ' .. id) end"), "");
            DialogUI::Get()->SetCallback(DialogUI::Event(event), String(("On" + name).c_str()));
        }
    }

    static void Frame()
    {
        PlaybackController::UpdateAll(0.25f, 0.25f);
        Manager().Update();
        Periodic::UpdateAll();
    }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    Ptr<DialogDialog> NewDialog(const char* name)
    {
        Ptr<DialogDialog> dialog;
        mpResource->AddDialog(&dialog);
        dialog->mName = name;
        dialog->mUID = NextUID();
        if (Ptr<DialogBranch> start = dialog->GetStartBranch())
            start->mUID = NextUID();
        return dialog;
    }
    // A new dialog has its "START" branch already.
    static Ptr<DialogBranch> NewBranch(const Ptr<DialogDialog>& dialog, const char* name)
    {
        Ptr<DialogBranch> branch = dialog->FindBranch(String(name));
        if (!branch) {
            branch = dialog->AddBranch();
            branch->mUID = NextUID();
        }
        branch->mName = name;
        return branch;
    }
    // An item of the list with `exchanges` exchanges (no lines, no chore).
    static Ptr<DialogItem> NewItem(const Ptr<DialogBranch>& branch, int kind, const char* name, int exchanges = 1)
    {
        Ptr<DialogItem> item = branch->AddItemTo(kind);
        item->mName = name;
        item->mUID = NextUID();
        for (int i = 0; i < exchanges; ++i)
            item->AddExchange()->mUID = NextUID();
        return item;
    }
    Ptr<DialogItem> NewSoloItem(const char* name, int exchanges, int mode)
    {
        Ptr<DialogItem> item;
        mpResource->AddSoloItem(&item);
        item->mName = name;
        item->mPlaybackMode.mVal = mode;
        item->mUID = NextUID();
        for (int i = 0; i < exchanges; ++i)
            item->AddExchange()->mUID = NextUID();
        return item;
    }
    // A chore of nothing, 10 s long, in the cache, its flags as given.
    void AddChore(const char* name, uint32_t flags)
    {
        auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
        chore->mFlags.mFlags = flags;
        chore->mLength = 10.0f;
        Cache().AddObject<Chore>(String(name), chore);
    }

    // Elements made by editing have no mUID (0) until the editor gives them
    // one; their run-time states would be one.
    static uint32_t NextUID()
    {
        static uint32_t sLast = 1000;
        return ++sLast;
    }

    static PropertySet* Store() { return dialog_logic_props::GetDialogLogicProps().GetObject(); }
    static bool HasState(const DialogBase& element)
    {
        return Store()->ExistKey(Symbol(String::Format("%u", element.mUID)), false);
    }
    static PropertySet* StateOf(const DialogBase& element)
    {
        return Store()->GetKeyValuePtr<PropertySet>(Symbol(String::Format("%u", element.mUID)), false);
    }
};

} // namespace dialog_run_test
