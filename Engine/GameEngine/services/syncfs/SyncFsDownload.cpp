// The worker's half of a file system's update: the manifest fetch and the
// downloads into "Temp". Nothing here touches the console (it takes lines
// from the main thread only); lines wait in the update state.
#include <set>

#include "filesys/FileSys_Directory.h"
#include "services/http/HttpFetch.h"
#include "services/http/HttpRequestChecks.h"
#include "services/syncfs/SyncFsFileSystem.h"
#include "services/syncfs/SyncFsManager.h"
#include "services/syncfs/SyncFsNames.h"
#include "services/syncfs/SyncFsProgress.h"

namespace SyncFs {
namespace {

// Only a strong, quoted tag is kept: the next fetch sends it back, and one
// it could not send would refuse every later fetch of the manifest.
String ResponseETag(const HttpFetch& fetch)
{
    const String raw = fetch.GetHeader("ETag");
    const size_t first = raw.find_first_not_of(" \t\r\n");
    const size_t last = raw.find_last_not_of(" \t\r\n");
    if (first == String::npos || last - first < 1 || raw[first] != '"' || raw[last] != '"')
        return String();
    const String tag = fetch.ParseETag();
    return HttpRequestChecks::IsSafeETag(tag) ? tag : String();
}

} // namespace

bool FileSystem::Sync(UpdateState& update, const SyncSetup& setup)
{
    bool changed = !IsValid();
    update.mpCurrent = &mInstalled;
    FileSys_Directory* meta = mManager.GetMetaFolder();
    const String pending = mName + ".updated.json";

    HttpFetch fetch;
    fetch.SetCancelFlag(GetCancelFlag());
    fetch.mEtag = mInstalled.IsValid() ? mInstalled.mETag : String();
    fetch.SetMaxFileSize(SyncSetup::kMaxManifestBytes);
    // The manifest's transfer reports nothing, but a cancel (or a shutdown)
    // still ends it at once.
    bool fetched = !setup.mBaseAddress.empty() && meta &&
                   fetch.ToFile(setup.mBaseAddress + EscapeUrlSegment(mName) + ".json", meta, pending,
                                setup.mpHeaderLines, &CheckCancel);
    // A manifest that does not parse (or lists a refused entry) installs
    // nothing: installing the old one would call an unknown file system valid.
    if (fetched && !update.mNewManifest.Load(meta, pending, &update.mDeferred))
        fetched = false;
    if (fetched) {
        if (update.mNewManifest != mInstalled) {
            update.mpCurrent = &update.mNewManifest;
            changed = true;
        } else if (IsValid()) {
            meta->DeleteFile(pending);
        }
        update.mpCurrent->mETag = ResponseETag(fetch);
    }
    const bool downloaded = DownloadFiles(fetch, *update.mpCurrent, setup.mProgressName, setup.mMaxDownload);
    return changed && downloaded && fetched;
}

bool FileSystem::DownloadFiles(HttpFetch& fetch, const Manifest& current, const String& progressName,
                               uint64_t maxDownload)
{
    FileSys_Directory* temp = mManager.GetTempFolder();
    std::set<String> present;
    for (const auto& [name, md5] : mLocalFiles)
        present.insert(md5);
    BeginProgress(progressName, current.GetTotalBytes());
    bool ok = temp != nullptr;
    for (const FileInfo* entry : current.GetEntries()) {
        if (!ok)
            break;
        if (present.count(entry->mMd5)) {
            AddProgressDone(entry->mContentLength);
            continue;
        }
        // A file already whole in "Temp" makes no transfer, so no progress
        // report would see the request.
        if (IsCancelRequested()) {
            ok = false;
            break;
        }
        // A partial file resumes; a whole one stays as it is.
        fetch.SetExpectedSize(int64_t(entry->mContentLength));
        fetch.SetMaxFileSize(maxDownload);
        ok = fetch.ToFile(entry->mUrl, temp, entry->mMd5, nullptr, &ReportProgress);
        if (ok && fetch.mContentHash != entry->mMd5) {
            // Fetched again from its start, still bounded: by the entry's
            // length, or the maximum when it gives none.
            fetch.SetMaxFileSize(entry->mContentLength > 0 ? entry->mContentLength : maxDownload);
            const bool again = fetch.ToFile(entry->mUrl, temp, entry->mMd5, nullptr, &CheckCancel);
            ok = again && fetch.mContentHash == entry->mMd5;
            // A whole file named by an MD5 its content does not have would be
            // trusted by a later install.
            if (again && !ok)
                temp->DeleteFile(entry->mMd5);
        }
        if (ok) {
            AddProgressDone(entry->mContentLength);
            present.insert(entry->mMd5);
        }
    }
    EndProgress(ok);
    return ok;
}

} // namespace SyncFs
