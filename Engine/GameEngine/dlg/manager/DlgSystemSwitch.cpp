/*
 * Keeps one cached state that says whether the node-graph dialogs are on, and maps node type
 * keywords to numbers. The first question fills the state from the switch file and later ones
 * reuse it, until DlgForgetSystem20Enabled makes it undetermined again. DlgEnable20System can set
 * it to on without the file being read.
 */
#include "dlg/manager/DlgSystemSwitch.h"

#include <strings.h>

#include "core/console/ConsoleBase.h"
#include "filesys/FileSysBase.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "shell/GameEngine.h"

namespace {

int sSystemState = eDlgSystemUndetermined;

constexpr const char* kSwitchFile = "dialog_system_info.prop";
constexpr const char* kChannel = "Dlg System";

struct Keyword {
    const char* mName;
    int mType;
};

// Tested in this order.
constexpr Keyword kKeywords[] = {
    {"choices", 1}, {"conditional", 2}, {"chore", 3},           {"exchange", 4},  {"exit", 5},      {"idle", 6},
    {"jump", 7},    {"logic", 8},       {"script", 9},          {"sequence", 10}, {"parallel", 16}, {"start", 11},
    {"text", 12},   {"wait", 13},       {"cancel choices", 15}, {"notes", 14},    {"marker", 17},
};

} // namespace

bool DlgIsSystem20Enabled()
{
    // Any state from 0 up is a settled answer, so a file version of 0 or 3 is kept as it is and
    // counts as off.
    if (sSystemState >= 0)
        return sSystemState == eDlgSystemOn;
    // Set before the file is looked for, so that a missing file, set or key also leaves a settled
    // answer.
    sSystemState = eDlgSystemOff;
    if (FileSysBase::GetRoot() && FileSysBase::GetRoot()->ExistFile(String(kSwitchFile))) {
        const Handle<PropertySet> info{String(kSwitchFile)};
        int version = 0;
        // A negative version would read as not yet asked, and the file
        // would be read again at every question; any value but 2 is off.
        if (PropertySet* set = info.GetObject();
            set && set->GetKeyValue<int>(Symbol("Dialog System Version"), version, 1))
            sSystemState = version >= 0 ? version : int(eDlgSystemOff);
    }
    return sSystemState == eDlgSystemOn;
}

void DlgForgetSystem20Enabled()
{
    sSystemState = eDlgSystemUndetermined;
}

void DlgEnable20System(bool enable)
{
    if (sSystemState == eDlgSystemOn) {
        if (!enable)
            ConsolePrintf(0, kChannel, "Can't disable Dialog 2.0 once enabled\n");
        return;
    }
    if (!enable)
        return;
    ConsolePrintf(0, kChannel, "Dialog 2.0 Enabled\n");
    // The state changes before the call below, so whatever asks during it is already told on.
    sSystemState = eDlgSystemOn;
    // The node-graph dialogs bring their own line databases.
    GameEngine::SelectLanguageDatabase();
}

int DlgGetSystemState()
{
    // Reads no file: the result is -1 until the state is first settled.
    return sSystemState;
}

int DlgGetNodeTypeFromName(const String& keyword)
{
    // Whole keywords are compared, and the result is the entry's own number, not its place in the
    // table: "parallel" gives 16.
    for (const Keyword& entry : kKeywords)
        if (strcasecmp(keyword.c_str(), entry.mName) == 0)
            return entry.mType;
    return kDlgNoNodeType;
}
