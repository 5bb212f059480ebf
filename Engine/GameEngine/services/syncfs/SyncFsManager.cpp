/*
 * Runs content synchronisation one job at a time. Requests wait in mRequests until Update, on the
 * main thread, pops the newest, fills the single shared mJob and hands it to a pool thread. That
 * thread runs the file system's Sync and sets mbDone; a later Update commits the result, mounts
 * the folder if asked and posts the script callback. mbBusy covers the whole stretch from start to
 * finish and belongs to the main thread, while mbDone is the worker's hand-over. Until Initialize
 * has set the folders, requests are answered with false.
 */
#include "services/syncfs/SyncFsManager.h"

#include <charconv>
#include <system_error>

#include "core/console/ConsoleBase.h"
#include "core/thread/ThreadPool.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "meta/GetMetaClassDescription.h"
#include "Platform/os/PosixFileSystem.h"
#include "script/callbacks/QueuedScriptCallback.h"
#include "script/callbacks/ScriptCallbackQueue.h"
#include "services/http/HttpRequestChecks.h"
#include "services/syncfs/SyncFsNames.h"
#include "services/syncfs/SyncFsProgress.h"
#include "shell/platform/SettingsStore.h"

namespace SyncFs {
namespace {

// The content service's base address from the settings file; "" (with one
// line) when it is missing or not https.
String ReadServiceAddress()
{
    String address;
    SettingsStore* store = SettingsStore::GetProcessStore();
    if (!store || !store->Read(Manager::kSettingsKeyPath, Manager::kServiceAddressValue, address) || address.empty()) {
        ConsolePrintf(0, nullptr, "SyncFs: the setting \"Online\\%s\" is missing\n", Manager::kServiceAddressValue);
        return String();
    }
    if (!IsHttpsUrl(address) || !HttpRequestChecks::IsSafeHeaderText(address)) {
        ConsolePrintf(0, nullptr, "SyncFs: the setting \"Online\\%s\" is not an https address\n",
                      Manager::kServiceAddressValue);
        return String();
    }
    if (address.back() != '/')
        address += '/';
    return address;
}

// The bound of a download without a length; the largest content file when
// the setting is absent, or (with one line) not a number of bytes in range.
uint64_t ReadMaxDownload()
{
    String text;
    SettingsStore* store = SettingsStore::GetProcessStore();
    if (!store || !store->Read(Manager::kSettingsKeyPath, Manager::kMaxDownloadValue, text) || text.empty())
        return kMaxContentLength;
    uint64_t bytes = 0;
    const char* end = text.data() + text.size();
    // The whole text must be one decimal number. "1048576" is taken; "10MB" stops at the M, so
    // stop differs from end; a number too large for 64 bits sets error. 2147483647 is the largest
    // value accepted, and 0 is refused.
    const auto [stop, error] = std::from_chars(text.data(), end, bytes);
    if (error != std::errc() || stop != end || bytes == 0 || bytes > kMaxContentLength) {
        ConsolePrintf(0, nullptr,
                      "SyncFs: the setting \"Online\\%s\" is not a number of bytes from 1 to %llu; %llu holds\n",
                      Manager::kMaxDownloadValue, static_cast<unsigned long long>(kMaxContentLength),
                      static_cast<unsigned long long>(kMaxContentLength));
        return kMaxContentLength;
    }
    return bytes;
}

// Does nothing for a null directory, so Clear can run before any folders were set or twice in a
// row.
void RemoveFromSearchList(FileSys_Directory* directory)
{
    if (FileSysBase::GetRoot() && directory)
        FileSysBase::GetRoot()->RemoveDirectory(directory);
}

} // namespace

Manager::~Manager()
{
    // At exit nothing may still run on a file system about to go.
    if (mbBusy) {
        SetCancelRequest(true);
        WaitForWorker();
    }
    for (auto& [name, fileSystem] : mFileSystems)
        delete fileSystem;
}

// The order is data, temp, meta, unlike the order of the members. The three share one type, so the
// compiler does not notice a swap.
void Manager::SetFolders(FileSys_Directory* data, FileSys_Directory* temp, FileSys_Directory* meta)
{
    mpData = data;
    mpTemp = temp;
    mpMeta = meta;
}

// Returns at once when the worker has already set mbDone. mbBusy stays set and the result stays in
// mJob, so the caller still has to finish or discard the job.
void Manager::WaitForWorker()
{
    if (!mbBusy)
        return;
    mJob.mbDone.wait(false, std::memory_order_acquire);
}

// Discards a running job instead of finishing it: nothing is committed or mounted and its
// completion callback is not posted. The worker must have ended before the file systems are
// deleted, because Sync runs on one of them.
void Manager::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mbBusy) {
        // Shutdown or restart: the transfer ends at its next report.
        SetCancelRequest(true);
        WaitForWorker();
        PrintDeferredLines(mJob.mUpdate.mDeferred);
        mJob.mpFileSystem = nullptr;
        mJob.mUpdate.mNewManifest = Manifest();
        mJob.mCompletionName.clear();
        mbBusy = false;
    }
    // The request raised above must not outlive this call, or it would still stand when the next
    // job runs.
    SetCancelRequest(false);
    mRequests.clear();
    mCommittedETags.clear();
    RemoveFromSearchList(mpData);
    RemoveFromSearchList(mpMeta);
    RemoveFromSearchList(mpTemp);
    mpData = mpMeta = mpTemp = nullptr;
    // Each directory leaves the search list before its file system is deleted, while GetDirectory
    // can still be asked for it.
    for (auto& [name, fileSystem] : mFileSystems) {
        RemoveFromSearchList(fileSystem->GetDirectory());
        delete fileSystem;
    }
    mFileSystems.clear();
}

void Manager::QueueRequest(const String& name, bool mount, const String& completionName, const String& progressName)
{
    // A new request withdraws an earlier Cancel, which would otherwise still hold when this one
    // runs.
    SetCancelRequest(false);
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mRequests.push_back(Request{name, completionName, progressName, mount});
}

// One call can both finish a job and start the next. A request that StartJob drops leaves mbBusy
// false, so the loop goes on to the next newest until one starts or the queue is empty.
void Manager::Update()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mbBusy && mJob.mbDone.load(std::memory_order_acquire)) {
        FinishJob();
        mbBusy = false;
    }
    // Newest first.
    while (!mbBusy && !mRequests.empty()) {
        // A copy, because pop_back destroys the element that back() refers to.
        const Request request = mRequests.back();
        mRequests.pop_back();
        mbBusy = StartJob(request);
    }
}

// Only raises the request; the queue is left alone and the running job still ends through Update.
void Manager::Cancel()
{
    SetCancelRequest(true);
}

// True means that mJob is taken and a later FinishJob is owed, even when no worker could be had.
// False means that the request was answered here and mJob is free.
bool Manager::StartJob(const Request& request)
{
    // Reset before Enqueue, or the true left by the previous job would make the next Update finish
    // this one too early. Relaxed order is enough since no worker has the job yet.
    mJob.mbDone.store(false, std::memory_order_relaxed);
    mJob.mbResult = false;
    FileSystem* fileSystem = GetOrCreateFileSystem(request.mName);
    if (!fileSystem) {
        // Dropped; a script that waits for the answer still gets one.
        PostCompletion(request.mCompletionName, false);
        return false;
    }
    mJob.mCompletionName = request.mCompletionName;
    mJob.mProgressName = request.mProgressName;
    mJob.mbMount = request.mbMount;
    mJob.mpFileSystem = fileSystem;
    mJob.mUpdate.mNewManifest = Manifest();
    mJob.mUpdate.mpCurrent = nullptr;
    mJob.mUpdate.mDeferred.clear();
    // Settings and preferences are read here, on the main thread; the
    // worker only reads what the job carries.
    mJob.mSetup.mBaseAddress = ReadServiceAddress();
    mJob.mSetup.mMaxDownload = ReadMaxDownload();
    // The job holds a pointer to the header lines, not a copy, so the list must stay unchanged
    // until the worker has ended.
    mJob.mSetup.mpHeaderLines = &BuildRequestHeaders();
    mJob.mSetup.mProgressName = request.mProgressName;
    ThreadPool* pool = ThreadPool::GetDefault();
    if (!pool || !pool->Enqueue(&Manager::SyncJob, &mJob)) {
        // Finished by the next update like any job, with nothing done.
        ConsolePrintf(0, nullptr, "SyncFs: no worker to synchronise '%s'\n", Printable(request.mName).c_str());
        mJob.mbDone.store(true, std::memory_order_release);
    }
    return true;
}

// Runs on the pool thread. The release store comes last: whoever reads mbDone as true with acquire
// order also sees mbResult and the update's contents. After it the job belongs to the main thread
// again.
void Manager::SyncJob(void* data)
{
    Job& job = *static_cast<Job*>(data);
    job.mbResult = job.mpFileSystem->Sync(job.mUpdate, job.mSetup);
    if (FileSysBase::GetRoot())
        FileSysBase::GetRoot()->SetThreadDirectory(nullptr);
    job.mbDone.store(true, std::memory_order_release);
    job.mbDone.notify_all();
}

// Callers make sure that the worker has ended, and clear mbBusy themselves afterwards.
void Manager::FinishJob()
{
    PrintDeferredLines(mJob.mUpdate.mDeferred);
    bool valid = false;
    if (FileSystem* fileSystem = mJob.mpFileSystem) {
        if (mJob.mbResult)
            fileSystem->Commit(mJob.mUpdate);
        // The answer is the state of the file system, not the outcome of the job. If a download
        // fails but the installed files are still valid, the folder is mounted and the script is
        // told true.
        valid = fileSystem->IsValid();
        if (mJob.mbMount && valid) {
            fileSystem->PrepareForMount();
            if (FileSysBase::GetRoot())
                FileSysBase::GetRoot()->AddDirectory(fileSystem->GetDirectory(), true);
        }
    }
    mJob.mpFileSystem = nullptr;
    mJob.mUpdate.mpCurrent = nullptr;
    mJob.mUpdate.mNewManifest = Manifest();
    PostCompletion(mJob.mCompletionName, valid);
    mJob.mCompletionName.clear();
}

void Manager::PostCompletion(const String& name, bool valid)
{
    if (name.empty())
        return;
    auto* callback = new QueuedScriptCallback(name);
    callback->AddArgument(&valid, GetMetaClassDescription<bool>());
    ScriptCallbackQueue::Post(callback);
}

bool Manager::CheckName(const String& name, const char* caller) const
{
    if (IsPlainName(name))
        return true;
    ConsolePrintf(0, nullptr, "SyncFs: %s refused: \"%s\" is not a plain file-system name\n", caller,
                  Printable(name).c_str());
    return false;
}

// The manager owns what it returns; Clear, EraseFileSystem and the destructor delete it. The name
// is checked first because it becomes a folder name.
FileSystem* Manager::GetOrCreateFileSystem(const String& name)
{
    if (!CheckName(name, "file system"))
        return nullptr;
    const auto it = mFileSystems.find(name);
    if (it != mFileSystems.end())
        return it->second;
    if (!mpData)
        return nullptr;
    auto* fileSystem = new FileSystem(name, *this);
    mFileSystems[name] = fileSystem;
    return fileSystem;
}

void Manager::LoadFileSystem(const String& name)
{
    FileSystem* fileSystem = GetOrCreateFileSystem(name);
    if (fileSystem && fileSystem->IsValid() && FileSysBase::GetRoot()) {
        FileSysBase::GetRoot()->AddDirectory(fileSystem->GetDirectory(), true);
        return;
    }
    ConsolePrintf(0, nullptr, "Attempted to load invalid filesystem '%s'\n", Printable(name).c_str());
}

// Not a cheap query: the first call for a name builds its file system, which hashes the files in
// the folder.
bool Manager::Exists(const String& name)
{
    FileSystem* fileSystem = GetOrCreateFileSystem(name);
    return fileSystem && fileSystem->IsValid();
}

void Manager::EraseFileSystem(const String& name)
{
    if (!CheckName(name, "erasure"))
        return;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mbBusy && mJob.mpFileSystem && mJob.mpFileSystem->GetName() == name) {
        // The worker uses this file system: its job ends first. Its work
        // would be erased anyway, so it is cancelled, and the cancel request
        // is put back as it was for the requests still queued.
        const bool wasCancelled = IsCancelRequested();
        SetCancelRequest(true);
        WaitForWorker();
        SetCancelRequest(wasCancelled);
        // The job is finished normally so that its script gets an answer, but a folder about to be
        // erased must not be mounted.
        mJob.mbMount = false;
        FinishJob();
        mbBusy = false;
    }

    const auto it = mFileSystems.find(name);
    if (it != mFileSystems.end()) {
        FileSystem* fileSystem = it->second;
        RemoveFromSearchList(fileSystem->GetDirectory());
        fileSystem->EraseLocalFiles();
        delete fileSystem;
        mFileSystems.erase(it);
    } else if (auto* data = dynamic_cast<DirectoryPosix*>(mpData)) {
        // No file system was built for this name in this run, so the folder is removed directly,
        // without hashing its files first.
        const std::string folder = data->ResolveName(name);
        if (!folder.empty() && PosixFileSystem::IsFolder(folder)) {
            // The child is detached from its parent before it is deleted, so the parent keeps no
            // pointer to it. The comparison with data keeps the "Data" folder itself from being
            // deleted.
            FileSys_Directory* child = data->FindDirectoryByPath(data->GetPath() + name + "\\");
            if (child && child != data && data->RemoveChild(child))
                delete child;
            if (!PosixFileSystem::RemoveTree(folder))
                ConsolePrintf(0, "FileSystem", "SyncFs: could not remove the folder of '%s'\n", name.c_str());
        }
    }
    // The manifests go with the files: for "maps" these are "maps.json" and "maps.updated.json".
    if (mpMeta) {
        for (const String& file : {name + ".json", name + ".updated.json"})
            if (mpMeta->ExistFile(file))
                mpMeta->DeleteFile(file);
    }
}

// An unknown name gives an empty string.
String Manager::GetCommittedETag(const String& name) const
{
    const auto it = mCommittedETags.find(name);
    return it == mCommittedETags.end() ? String() : it->second;
}

void Manager::SetCommittedETag(const String& name, const String& etag)
{
    mCommittedETags[name] = etag;
}

Manager& GetManager()
{
    static Manager manager;
    return manager;
}

void Initialize()
{
    // Clear waits for a running worker, so the header lines that its job points to are forgotten
    // only after it has ended. If a folder cannot be made below, the manager stays without
    // folders.
    Manager& manager = GetManager();
    manager.Clear();
    // A restart may come with other preferences.
    manager.ForgetRequestHeaders();
    FileSysBase* fileSys = FileSysBase::GetRoot();
    FileSys_Directory* root = fileSys ? fileSys->GetLocation(FileSysBase::eUserLocation) : nullptr;
    if (!root)
        return;
    FileSys_Directory* sync = root->CreateSubdirectory("SyncFs");
    if (!sync)
        return;
    FileSys_Directory* data = sync->CreateSubdirectory("Data");
    FileSys_Directory* temp = sync->CreateSubdirectory("Temp");
    FileSys_Directory* meta = sync->CreateSubdirectory("Meta");
    manager.SetFolders(data, temp, meta);
    fileSys->SetLocation(FileSysBase::eSyncFsLocation, data);
}

} // namespace SyncFs
