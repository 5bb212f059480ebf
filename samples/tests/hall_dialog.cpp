// The sample game's dialog data as the engine takes it: the switch file turns
// the node-graph system on, the manager starts, and the hall dialog loads
// through the cache with a chain the chain contexts accept.
//   sample_hall_dialog GAME_DIR/Pack
#include <cstdio>
#include <string>

#include "common/ToolFolderEngine.h"
#include "core/thread/Thread.h"
#include "dlg/chains/DlgNodeChainContext.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/kinds/DlgNodeIdle.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "dlg/props/DlgSystemSettings.h"
#include "dlg/resource/Dlg.h"
#include "dlg/resource/DlgFolder.h"

namespace {

// Counts failed checks over the whole run; main turns any count above zero into exit code 1.
int failures = 0;

// Reports a failure and returns normally, so one run can list several. Callers must therefore
// guard a pointer themselves before using it after its check.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAIL %s\n", what);
        ++failures;
    }
}

DlgObjID Id(const char* word)
{
    return DlgObjID(String(word));
}

// The text id of the exchange's first line, or 0.
unsigned FirstLineText(DlgNode* node)
{
    // The cast gives null for a null node as well as for another kind of node, so callers may pass
    // the result of a failed lookup.
    auto* exchange = dynamic_cast<DlgNodeExchange*>(node);
    if (!exchange || exchange->mEntries.GetSize() == 0 || !exchange->HasLines())
        return 0;
    // An entry holds only an id; the text hangs on the line stored under that id in the exchange's
    // line set.
    const DlgLine* line = exchange->GetLines()->GetLine(exchange->mEntries[0].mID);
    return line ? unsigned(line->mLangResProxy.mID.mValue) : 0u;
}

void WalkTheHall()
{
    const Handle<Dlg> handle{String("hall.dlog")};
    Dlg* dlg = handle.GetObject();
    Check(dlg != nullptr, "hall.dlog loads through the cache");
    // Everything below reads through dlg, so a failed load ends the walk with this one failure.
    if (!dlg)
        return;
    Check(dlg->mName == "hall.dlog", "the dialog is named after its file");
    Check(dlg->GetNumFolders() == 1 && dlg->GetFolderAt(0)->GetNumChildren() == 2,
          "one folder with the talk's chain and the greeting's words");

    // From the choices node back to the chain's start, which the folder's
    // entry names.
    DlgNode* first = nullptr;
    // The call fills first before the right-hand operands read it, so the order of the && matters.
    // Asked from hall_ask, it must come back with hall_start.
    Check(DlgNodeChainContext::GetFirstInChain(handle, Id("hall_ask"), &first) && first &&
              first->GetID() == Id("hall_start"),
          "the choices node's chain starts at the start node");
    Check(dlg->GetNumFolders() == 1 && dlg->GetFolderAt(0)->GetChild(0)->mLink.GetID() == Id("hall_start"),
          "the folder's entry leads to the start node");
    // Reuses first, which from here on holds the start of the hall_bye chain.
    Check(DlgNodeChainContext::GetFirstInChain(handle, Id("hall_bye"), &first) && first &&
              first->GetID() == Id("hall_goodbye"),
          "a choice's chain starts at its own first node");

    // Along the main chain: start, the keeper's idle looping in the
    // background slot, his line played with its wave, the two choices picked
    // through their inputs, the wait.
    auto* idle =
        first ? dynamic_cast<DlgNodeIdle*>(dlg->FindByID(dlg->FindByID(Id("hall_start"))->mNext.GetID())) : nullptr;
    Check(idle && idle->mIdleSlot == 1 && idle->mhIdle.GetObjectName() == "keeper_idle.chore",
          "the start leads to the keeper's idle, in the background slot");
    // Each step follows mNext only when the step before was found and had the expected type. A
    // break leaves every later pointer null, so one fault repeats: if idle is null, the checks on
    // the idle, the line, the choices and the wait all fail, giving four FAIL lines.
    auto* welcome = idle ? dynamic_cast<DlgNodeExchange*>(dlg->FindByID(idle->mNext.GetID())) : nullptr;
    Check(welcome && FirstLineText(welcome) == 1 && welcome->mhChore.GetObjectName() == "keeper_greet.chore",
          "the idle leads to the keeper's line, played with its wave");
    auto* choices = welcome ? dynamic_cast<DlgNodeChoices*>(dlg->FindByID(welcome->mNext.GetID())) : nullptr;
    Check(choices && choices->mChoices.GetNumChildren() == 2, "the line leads to two choices");
    // The test of choices in the loop condition skips the loop when the chain broke earlier.
    for (int i = 0; choices && i < choices->mChoices.GetNumChildren(); ++i) {
        auto* choice = dynamic_cast<DlgChoice*>(choices->mChoices.GetChild(i).get());
        Check(choice && choice->GetNumConditions() == 1, "each choice is picked through its input");
    }
    DlgNode* waiting = choices ? dlg->FindByID(choices->mNext.GetID()) : nullptr;
    // A null id in mNext marks the last node of a chain.
    Check(waiting && waiting->GetType() == 13 && waiting->mNext.GetID().IsNull(), "a wait for the pick ends the chain");
    DlgNode* words = dlg->FindByID(Id("hall_hello"));
    Check(words && words->GetType() == 12 &&
              DlgNodeChainContext::GetChainContextTypeID(handle, Id("hall_hello")) == DlgNodeLink::eData,
          "the greeting's words stand in a data chain");

    // The ids name nodes at the start of a chain and further in: hall_start and hall_ask share one
    // chain, so its type must come out the same from either.
    for (const char* id : {"hall_start", "hall_idle", "hall_ask", "hall_garden_end", "hall_bye"}) {
        const int type = DlgNodeChainContext::GetChainContextTypeID(handle, Id(id));
        Check(type == DlgNodeLink::eAction, "every chain is an action chain");
        // Fetched as eUnspecified and not by the type just found, so this check does not lean on
        // the one above.
        DlgNodeChainContext* unspecified = DlgNodeChainContext::GetContext(DlgNodeLink::eUnspecified);
        Check(unspecified && unspecified->ValidateChain(handle, Id(id)), "every chain is valid");
    }
}

} // namespace

// Exits with 2 on wrong usage, 1 when a check failed and 0 when all passed.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_hall_dialog GAME_DIR/Pack\n");
        return 2;
    }
    Thread::RecordMainThread();
    {
        // The engine lives only inside these braces, so it is gone before the verdict is printed.
        // It is given the path of the dialog file: game/Pack becomes game/Pack/hall.dlog.
        tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eDlg> engine(std::string(argv[1]) +
                                                                                                "/hall.dlog");
        DlgForgetSystem20Enabled();
        Check(DlgIsSystem20Enabled(), "the game's switch file turns the node-graph system on");
        DlgManager::Initialize();
        Check(DlgManager::Get() != nullptr, "the dialog manager starts");
        Check(DlgSystemSettings::GetLoadedSettings() != nullptr &&
                  DlgSystemSettings::GetLoadedSettings()->mPropsMapUser.GetNumGroups() == 1,
              "the game's settings load with their one user group");
        WalkTheHall();
        // Reached even after failed checks, since neither Check nor the early return in
        // WalkTheHall leaves main. It has to stay inside the braces, so the manager ends before
        // the engine it was started under.
        DlgManager::Shutdown();
    }
    std::printf("%s\n", failures ? "sample_hall_dialog: FAILED" : "sample_hall_dialog: ok");
    return failures ? 1 : 0;
}
