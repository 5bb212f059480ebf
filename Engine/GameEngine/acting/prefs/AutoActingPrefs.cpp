/*
 * Writes a preferences file that holds the default auto-acting keys, in a folder below the game
 * data location. Write finds the folder, makes an existing file writable, builds a new property
 * set through AddDefaultKeys and stores it. Values in an existing file are not read, so a
 * successful write replaces them with the defaults. The file is left read-only afterwards.
 */
#include "acting/prefs/AutoActingPrefs.h"

#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "meta/MetaStream.h"
#include "meta/TRange.h"
#include "propertyset/PropertySet.h"

namespace {

// The folders below the data location, one name at a time: the file layer
// joins them.
constexpr const char* kFolders[] = {"Properties", "Preferences"};

// Access bit 1 of the file layer: writable.
constexpr int kWritable = 1;
// Shares no bit with kWritable, so testing an access value against kWritable tells the two apart.
constexpr int kReadOnly = 2;

// Gives null when there is no root, no data location or no subfolder.
FileSys_Directory* PreferencesFolder()
{
    FileSys_Directory* folder =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->GetLocation(FileSysBase::eGameDataLocation) : nullptr;
    // Each pass steps one level down, first to Properties and then to Preferences inside it; once
    // a step gives null, the rest are skipped.
    for (const char* name : kFolders)
        folder = folder ? folder->CreateSubdirectory(name) : nullptr;
    return folder;
}

} // namespace

// The explicit type on each call fixes the type of the stored value, so a whole number meant as a
// float must keep its <float>.
void AutoActingPrefs::AddDefaultKeys(PropertySet& set)
{
    // Both ends are 1, so the range allows a single value.
    const TRange<float> unitRange{1.0f, 1.0f};
    set.SetKeyValue<int>("Procedural Look At Base Priority", 50, true);
    set.SetKeyValue<int>("Procedural Look Priority Increment", 10, true);
    set.SetKeyValue<float>("Procedural Look At Fade Time", 0.3f, true);
    set.SetKeyValue<float>("Auto-acted Animation Fade Time Default", 0.25f, true);
    set.SetKeyValue<float>("Procedural Look At Strength", 1.0f, true);
    set.SetKeyValue<float>("Auto-acted Animation Pre-delay Default", 0.0f, true);
    set.SetKeyValue<float>("Auto-acted Animation Post-delay Default", 0.0f, true);
    set.SetKeyValue<int>("Auto-acted Animation Priority Default", 30, true);
    set.SetKeyValue<TRange<float>>("Auto-acted Animation Scale Range Default", unitRange, true);
    set.SetKeyValue<TRange<float>>("Auto-acted Contribution Scale Range Default", unitRange, true);
    set.SetKeyValue<float>("Acting-Command Pause Default Length", 2.0f, true);
    set.SetKeyValue<float>("Default min delay for first talking gesture", 0.0f, true);
    set.SetKeyValue<float>("Default max delay for first talking gesture", 1.0f, true);
    set.SetKeyValue<float>("Default min delay for first listening gesture", 0.0f, true);
    set.SetKeyValue<float>("Default max delay for first listening gesture", 1.0f, true);
    set.SetKeyValue<float>("Default min delay for first always gesture", 0.0f, true);
    set.SetKeyValue<float>("Default max delay for first always gesture", 1.0f, true);
    set.SetKeyValue<bool>("Validate embedded commands on entry", true, true);
    set.SetKeyValue<float>("Style Idle Transition Time", 0.5f, true);
    set.SetKeyValue<float>("Style Idle Transition In Time Override", -1.0f, true);
    set.SetKeyValue<float>("Style Idle Transition Out Time Override", -1.0f, true);
    set.SetKeyValue<float>("Style Base Idle Transition Time", 0.5f, true);
    set.SetKeyValue<float>("Talking Idle Transition Time", 0.1f, true);
    set.SetKeyValue<bool>("Validate Voice before Auto-acting", true, true);
    set.SetKeyValue<String>("Style Guide Preview Agent", String(), true);
    set.SetKeyValue<String>("Style Guide Preview Lip Sync", String(), true);
}

bool AutoActingPrefs::Write()
{
    FileSys_Directory* folder = PreferencesFolder();
    if (!folder)
        return false;
    const String name(kFileName);
    // -1 stands for no file, which keeps that case apart from any real access value in the tests
    // below.
    const int before = folder->ExistFile(name) ? folder->GetFileAccess(name) : -1;
    // An earlier successful write left the file read-only, so it has to be opened up before it can
    // be replaced.
    if (before >= 0)
        folder->SetFileAccess(name, kWritable);
    PropertySet set;
    AddDefaultKeys(set);
    const bool written =
        MetaStream::WriteObjectFile(folder->GetPath() + name, &set, GetMetaClassDescription<PropertySet>());
    // After a failed write an existing file gets its former access back: 2 has no writable bit and
    // becomes read-only again, while 1 or 3 becomes writable. If there was no file before, nothing
    // is restored.
    if (written)
        folder->SetFileAccess(name, kReadOnly);
    else if (before >= 0)
        folder->SetFileAccess(name, (before & kWritable) ? kWritable : kReadOnly);
    return written;
}
