/*
 * Reads the dialog editor's settings from the loaded engine preferences and writes a file that
 * lists them with their defaults. The readers share one helper that takes the caller's fallback
 * when there are no preferences or no such key. The writer does not consult the preferences: it
 * repeats the defaults as literals, so a default changed in a reader has to be changed there too.
 */
#include "dialog/system/DialogToolSettings.h"

#include "core/text/Symbol.h"
#include "dialog/elements/DialogItem.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"

namespace dialog_tool_settings {
namespace {

// The trailing separator lets the file name be appended to the folder directly.
constexpr const char* kFolder = "Preferences\\";

template <class T>
T Read(const char* key, T fallback)
{
    PropertySet* prefs = GameEngine::GetLoadedPrefs();
    T value = fallback;
    if (prefs && prefs->GetKeyValue<T>(Symbol(key), value, 1))
        return value;
    // Returns the caller's fallback and not the local value, so whatever a failed lookup left
    // there does not matter.
    return fallback;
}

} // namespace

int DefaultItemPlaybackMode()
{
    DialogItem::EnumPlaybackMode fallback;
    const DialogItem::EnumPlaybackMode mode = Read(kDefaultItemPlaybackMode, fallback);
    // The preference is a plain number and may lie outside the modes: a stored 7, one past the
    // last, gives the fallback.
    const bool known = mode.mVal >= DialogItem::EnumPlaybackMode::eSequentialLooping &&
                       mode.mVal <= DialogItem::EnumPlaybackMode::eFirstThenShuffleRepeatRemaining;
    return known ? mode.mVal : fallback.mVal;
}

bool DefaultBranchPersistBGChore()
{
    return Read(kDefaultBranchPersistBGChore, true);
}

bool PostfixSoloItems()
{
    return Read(kPostfixSoloItems, true);
}

bool PostfixTextItems()
{
    return Read(kPostfixTextItems, true);
}

bool WriteDefaultDialogToolSettings()
{
    FileSysBase* root = FileSysBase::GetRoot();
    if (!root || !root->GetLocation(FileSysBase::eToolLocation))
        return false;
    const String folder = root->GetLocationPath(FileSysBase::eToolLocation) + kFolder;
    FileSys_Directory* directory = root->FindDirectoryByPath(folder);
    if (!directory)
        directory = root->CreateDirectory(folder);
    if (!directory)
        return false;
    const String path = folder + kFileName;
    directory->SetFileAccess(kFileName, 1);
    PropertySet settings;
    DialogItem::EnumPlaybackMode mode;
    settings.SetKeyValue(Symbol(kDefaultItemPlaybackMode), mode, true);
    settings.SetKeyValue(Symbol(kDefaultBranchPersistBGChore), true, true);
    settings.SetKeyValue(Symbol(kPostfixSoloItems), true, true);
    settings.SetKeyValue(Symbol(kPostfixTextItems), true, true);
    settings.SetKeyValue(Symbol(kCutPasteWarningOn), true, true);
    settings.SetKeyValue(Symbol(kSuppressPostLocalizationWarning), false, true);
    const bool written = MetaStream::WriteObjectFile(path, &settings, GetMetaClassDescription<PropertySet>());
    // Runs after a failed write too, so the file's access is restored on both paths.
    directory->SetFileAccess(kFileName, 2);
    return written;
}

} // namespace dialog_tool_settings
