/*
 * Records the names of members opened from an archive, one per line, in a numbered text file under
 * the tool location. OpenFile calls LogAccess while it holds the archive lock, and names are
 * dropped until StartAccessLog has opened a log.
 */
#include <cstdio>

#include "core/seams/ShellSeam.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"

// The log is named after the archive's bare file name: location 4 opens names
// inside its own folder, never a path to the archive's.
bool KVArchive::StartAccessLog()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    StopAccessLog();
    // The counter becomes part of the name, so a restart opens a new file: level.dat at count 3
    // gives level_3.txt.
    ++mAccessLogCount;
    String name = BareName();
    name.RemoveExtension();
    char suffix[24];
    std::snprintf(suffix, sizeof(suffix), "_%d.txt", mAccessLogCount);
    name += suffix;
    FileSys_Directory* tools =
        FileSysBase::GetRoot() ? FileSysBase::GetRoot()->GetLocation(FileSysBase::eToolLocation) : nullptr;
    ShellSeam::Get().GameEngineSetBusy(true);
    mpAccessLog = tools ? tools->OpenFile(name, FileInterface::eModeWrite) : nullptr;
    ShellSeam::Get().GameEngineSetBusy(false);
    return mpAccessLog != nullptr;
}

void KVArchive::StopAccessLog()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mpAccessLog)
        return;
    // With no root to close the log through, it is closed and freed here.
    if (FileSysBase::GetRoot()) {
        FileSysBase::GetRoot()->CloseFile(mpAccessLog);
    } else {
        mpAccessLog->Close();
        delete mpAccessLog;
    }
    mpAccessLog = nullptr;
}

void KVArchive::LogAccess(const String& name)
{
    if (!mpAccessLog)
        return;
    mpAccessLog->Write(name.data(), int(name.size()));
    mpAccessLog->Write("\n", 1);
    mpAccessLog->ReservedQueryB();
}
