/*
 * Builds a property set in memory with one defaults entry per idle slot, keyed by GetIdleSlotKey,
 * and writes it to the game-data folder, which it makes when missing.
 */
#include "procedural/idles/IdlePrefs.h"

#include <string>

#include "filesys/FileSysBase.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaStream.h"
#include "procedural/idles/IdleSlotDefaults.h"
#include "propertyset/PropertySet.h"

namespace {

constexpr int32_t kWrittenPriority = -998;

// Sets only the priority and the name; the transition settings stay as the constructor leaves
// them.
IdleSlotDefaults Defaults(const std::string& name)
{
    IdleSlotDefaults defaults;
    defaults.mBasePriority = kWrittenPriority;
    defaults.mSlotFriendlyName = Symbol(name.c_str());
    return defaults;
}

} // namespace

bool CreateIdlePrefs()
{
    FileSysBase* root = FileSysBase::GetRoot();
    if (!root)
        return false;
    root->SetFileWritable(kIdlePrefsFile, 1);
    const String folder = root->GetLocationPath(FileSysBase::eGameDataLocation) + kIdlePrefsFolder;
    if (!root->FindDirectoryByPath(folder))
        root->CreateDirectory(folder);
    PropertySet props;
    props.SetKeyValue(GetIdleSlotKey(kIdleFirstSlot), Defaults("Background Slot"), true);
    // Counts from the slot after the background one, so kIdleFirstSlot + 3 is named "Idle Slot 3".
    for (int n = 1; n <= kIdleLastSlot - kIdleFirstSlot; ++n)
        props.SetKeyValue(GetIdleSlotKey(kIdleFirstSlot + n), Defaults("Idle Slot " + std::to_string(n)), true);
    const bool written =
        MetaStream::WriteObjectFile(folder + kIdlePrefsFile, &props, GetMetaClassDescription<PropertySet>());
    // Reached whether or not the write succeeded, so the result is kept until after this call.
    root->SetFileWritable(kIdlePrefsFile, 2);
    return written;
}
