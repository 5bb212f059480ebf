/*
 * Stores registry-style text values in a single property set file. A key path and value name are
 * joined into one escaped text, whose Symbol is the key in the set. Read answers from the set that
 * EnsureLoaded brought into memory; Write first picks up what another process has saved, then
 * hands a changed copy to Commit. Commit proves the new bytes readable before and after writing
 * them and only then makes the copy current. File stamps reveal changes from outside, and the
 * Registry functions at the end reach one store shared by the process.
 */
#include "shell/platform/SettingsStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "core/console/ConsoleBase.h"
#include "core/thread/Thread.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "Platform/os/DiskFile.h"
#include "Platform/os/PosixError.h"
#include "Platform/os/PosixFileSystem.h"
#include "Platform/os/XdgFolders.h"
#include "propertyset/PropertySet.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Readers wait this long for a writer of another process to finish.
constexpr int kLockedReadAttempts = 50;
// 50 attempts with 10 ms after each make a wait of about half a second at most.
constexpr int kLockedReadPauseMs = 10;

// A null store is a valid outcome when there is no configuration folder, so the flag below, not
// the pointer, tells whether the lookup was done.
std::unique_ptr<SettingsStore> gpProcessStore;
bool gbProcessStoreResolved = false;

// A backslash separates components in the key text, so one inside a name must be escaped: value
// "A\B" becomes "A%5CB" and cannot be taken for value "B" under key "A". The percent sign is
// escaped as well, so a literal "%5C" becomes "%255C" and stays distinct.
void EscapeInto(String& out, std::string_view name)
{
    for (char c : name) {
        if (c == '%')
            out += "%25";
        else if (c == '\\')
            out += "%5C";
        else
            out += c;
    }
}

// The key path below the root, or false when it lies elsewhere.
bool RelativeKeyPath(const String& keyPath, std::string_view& relative)
{
    String normalized = keyPath;
    normalized.ToBackslashes();
    const std::string_view root = SettingsStore::kRootKey;
    // The result is a view into keyPath, not into the local copy, so it is valid only as long as
    // the caller's string. The copy serves the comparison alone, and its positions must match
    // those of keyPath.
    std::string_view path(keyPath.data(), keyPath.size());
    if (path.size() < root.size() || !String(normalized.substr(0, root.size())).IsEqualNoCase(root))
        return false;
    // The root must end at a separator; otherwise a longer name that merely begins with the root's
    // text would match. The root by itself passes and leaves an empty relative path.
    if (path.size() > root.size() && normalized[root.size()] != '\\')
        return false;
    relative = path.substr(root.size());
    return true;
}

// The payload of a set behind the plain (not enciphered) stream header, so
// the file reads without the content key.
Bytes SerializeFile(PropertySet& set, bool& ok)
{
    MetaStreamMemory payload;
    // The bytes are returned even after a failure, so callers must test ok before using them.
    ok = PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                              &MetaOperation_Serialize, &payload) != eMetaOp_Fail &&
         !payload.HasFailed();
    return payload.GetPlainFileBytes();
}

// Through the engine's own reader; false for anything short of a whole set.
bool ParseFile(const Bytes& bytes, PropertySet& into)
{
    // The buffer interface takes its size as an int, so larger input is refused before the cast
    // below.
    if (bytes.size() > size_t(INT32_MAX))
        return false;
    FileInterface_MemBuffer file;
    file.SetBuffer(const_cast<uint8_t*>(bytes.data()), int(bytes.size()), 0, false);
    file.SetName(SettingsStore::kFileName);
    MetaStream stream;
    if (!stream.Open(&file, MetaStream::eMetaStream_Read))
        return false;
    // Three things must hold: the operation succeeded, the stream reports no failure and the set
    // is not marked incomplete. On failure the target may be partly filled.
    const bool ok = PerformMetaOperation(&into, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                         &MetaOperation_Serialize, &stream) != eMetaOp_Fail;
    const bool streamOk = !stream.HasFailed();
    stream.Close();
    return ok && streamOk && !into.IsIncomplete();
}

// Same keys, and the same text in every text value.
bool SameValues(PropertySet& a, PropertySet& b)
{
    // Equal counts, and each key of one found in the other, make the key sets equal. Values other
    // than text are compared by type only.
    if (a.GetNumKeys(false) != b.GetNumKeys(false))
        return false;
    for (PropertySet::KeyInfo& key : a.mKeyMap) {
        PropertySet::KeyInfo* other = b.FindLocalKey(key.mKeyName);
        if (!other || other->mValue.GetType() != key.mValue.GetType())
            return false;
        if (key.mValue.GetType() == GetMetaClassDescription<String>() &&
            *static_cast<const String*>(key.mValue.GetValue()) != *static_cast<const String*>(other->mValue.GetValue()))
            return false;
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    // "/a/b/c" gives "/a/b/"; a bare file name gives the current folder.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

} // namespace

// The disk is not touched here; the file is first read by EnsureLoaded.
SettingsStore::SettingsStore(std::string posixPath) : mPath(std::move(posixPath)) {}

SettingsStore::~SettingsStore() = default;

// Below the root, "\Game//Video\" with value "Width" becomes "Game\Video\Width": both kinds of
// slash separate, and the empty pieces at the start, in the middle and at the end are skipped.
bool SettingsStore::MakeKeyText(const String& keyPath, const String& valueName, String& out)
{
    std::string_view relative;
    if (!RelativeKeyPath(keyPath, relative))
        return false;
    out.clear();
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = relative.size();
        // Empty components (doubled or trailing separators) name nothing.
        if (end > start) {
            EscapeInto(out, relative.substr(start, end - start));
            out += '\\';
        }
        start = end + 1;
    }
    // Going through c_str ends the name at its first zero byte.
    EscapeInto(out, std::string_view(valueName.c_str()));
    return true;
}

bool SettingsStore::MakeKey(const String& keyPath, const String& valueName, Symbol& out)
{
    String text;
    if (!MakeKeyText(keyPath, valueName, text))
        return false;
    out = Symbol(text);
    return true;
}

// Identifies one state of the file. A file swapped for another can show a different inode even if
// size and time agree. Any stat failure yields the default stamp.
SettingsStore::FileStamp SettingsStore::StampFile() const
{
    FileStamp stamp;
    struct stat st {};
    if (::stat(mPath.c_str(), &st) != 0)
        return stamp;
    stamp.mbExists = true;
    stamp.mDevice = uint64_t(st.st_dev);
    stamp.mInode = uint64_t(st.st_ino);
    stamp.mSize = int64_t(st.st_size);
    // Seconds and nanoseconds merge into one number: 5 s and 20 ns give 5000000020.
    stamp.mModified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

// Leaves the set empty unless the result is Read, and fills in the stamp in every case.
SettingsStore::ReadResult SettingsStore::ReadFile(PropertySet& into, FileStamp& stamp)
{
    into.Clear();
    DiskFile file;
    bool opened = false;
    for (int attempt = 0; attempt < kLockedReadAttempts; ++attempt) {
        opened = file.Open(mPath, DiskFile::eModeRead);
        // Only error 32 is worth waiting for; any other ends the loop at once.
        if (opened || PosixError::GetLast() != 32)
            break;
        SleepMs(kLockedReadPauseMs);
    }
    if (!opened) {
        // Error and reason are taken before StampFile, whose own system call may replace them.
        const int error = PosixError::GetLast();
        const std::string reason = PosixError::DescribeLast();
        stamp = StampFile();
        // No file yet is the normal state of a first run and prints nothing. Other failures count
        // as damage, so the file is backed up before it is replaced.
        if (error == 2 || error == 3)
            return ReadResult::Missing;
        ConsolePrintf(0, "FileSystem", "Settings file \"%s\" cannot be opened (%s).\n", mPath.c_str(), reason.c_str());
        return ReadResult::Damaged;
    }
    // Taken before the bytes are read, so a later change to the file no longer matches this stamp
    // and the next Write reads again.
    stamp = StampFile();
    const int64_t size = file.GetSize();
    // A negative size gives an empty buffer here and is rejected by the test on the next line.
    Bytes bytes(size > 0 ? size_t(size) : 0);
    const bool read = size >= 0 && file.Read(bytes.data(), int64_t(bytes.size())) == size;
    file.Close();
    if (!read || !ParseFile(bytes, into)) {
        // A failed parse may have left some values behind.
        into.Clear();
        ConsolePrintf(0, "FileSystem",
                      "Settings file \"%s\" is damaged; it is kept as \"%s.bak\" when settings are next saved.\n",
                      mPath.c_str(), mPath.c_str());
        return ReadResult::Damaged;
    }
    return ReadResult::Read;
}

void SettingsStore::EnsureLoaded()
{
    if (mbLoaded)
        return;
    // Set whatever the outcome: a missing or damaged file leaves an empty set, and reads do not go
    // back to the disk for it.
    mbLoaded = true;
    mpValues = std::make_unique<PropertySet>();
    mbBackupPending = ReadFile(*mpValues, mStamp) == ReadResult::Damaged;
}

// On every failure out keeps its old content, so a caller may put a default there first.
bool SettingsStore::Read(const String& keyPath, const String& valueName, String& out)
{
    Symbol key;
    if (!MakeKey(keyPath, valueName, key))
        return false;
    EnsureLoaded();
    String value;
    if (!mpValues->GetKeyValue<String>(key, value, 0))
        return false;
    // Text ends at its first zero byte, as a registry string does.
    value.resize(std::strlen(value.c_str()));
    // The same limit as in Write: the longest accepted text is kMaxValueBytes - 1 bytes.
    if (value.size() >= kMaxValueBytes)
        return false;
    out = value;
    return true;
}

bool SettingsStore::Write(const String& keyPath, const String& valueName, const String& text)
{
    Symbol key;
    if (!MakeKey(keyPath, valueName, key))
        return false;
    // Cut at the first zero byte, as Read does, so the limit is tested on the text that would come
    // back.
    const String value(text.c_str());
    if (value.size() >= kMaxValueBytes)
        return false;
    EnsureLoaded();
    // Start from what another process may have written since.
    auto next = std::make_unique<PropertySet>(*mpValues);
    // An equal stamp means the file is still the one last loaded or committed. Otherwise the
    // file's values become the base: if another process saved A=2 while this one holds A=1,
    // writing B=3 saves A=2 and B=3.
    if (StampFile() != mStamp) {
        auto current = std::make_unique<PropertySet>();
        FileStamp stamp;
        const ReadResult result = ReadFile(*current, stamp);
        if (result == ReadResult::Read) {
            next = std::move(current);
            mStamp = stamp;
        } else if (result == ReadResult::Damaged) {
            // The values in memory remain the base here, and also when the file has vanished, so
            // the next save writes them out again in full.
            mbBackupPending = true;
        }
    }
    next->SetKeyValue(key, value, true);
    return Commit(std::move(next));
}

// Makes the given set the file's content and then the current one. Each early return leaves
// mpValues alone, so reads never show a value whose saving failed.
bool SettingsStore::Commit(std::unique_ptr<PropertySet> values)
{
    bool serialized = false;
    const Bytes bytes = SerializeFile(*values, serialized);
    // A trial round trip in memory: bytes the reader would refuse are caught before anything on
    // disk is touched.
    PropertySet check;
    if (!serialized || !ParseFile(bytes, check) || !SameValues(*values, check)) {
        ConsolePrintf(0, "FileSystem", "Settings for \"%s\" could not be made; the file is unchanged.\n",
                      mPath.c_str());
        return false;
    }
    if (!PosixFileSystem::CreateFolders(FolderOf(mPath))) {
        ReportFolderUnwritable();
        return false;
    }
    // The flag is cleared only by a successful commit, so after a failed one the next attempt
    // makes the copy again.
    if (mbBackupPending && StampFile().mbExists) {
        // What could not be read is kept, never replaced unseen.
        if (!PosixFileSystem::CopyFile(mPath, mPath + ".bak")) {
            ReportFolderUnwritable();
            return false;
        }
    }

    DiskFile file;
    if (!file.Open(mPath, DiskFile::eModeWrite)) {
        ReportFolderUnwritable();
        return false;
    }
    // A short write counts as a failure too; the new content is abandoned.
    if (file.Write(bytes.data(), int64_t(bytes.size())) != int64_t(bytes.size())) {
        file.Abandon();
        ReportFailure("Settings file \"" + mPath + "\" could not be written; it is unchanged.\n");
        return false;
    }
    // The flushed file must read back, through the reader, as the values meant.
    const auto readsBack = [&](DiskFile& written) {
        // The spare byte exposes a file that is too long: for 200 bytes the buffer holds 201, and
        // reading 201 makes the comparison fail. A negative result from a failed read becomes an
        // empty buffer, which fails likewise.
        Bytes back(bytes.size() + 1);
        back.resize(size_t(std::max<int64_t>(0, written.Read(back.data(), int64_t(back.size())))));
        PropertySet again;
        return back == bytes && ParseFile(back, again) && SameValues(*values, again);
    };
    if (!file.Close(readsBack)) {
        ReportFailure("Settings file \"" + mPath + "\" could not be replaced; it is unchanged.\n");
        return false;
    }
    mpValues = std::move(values);
    // The stamp is renewed after the replacement, or the next Write would take this process's own
    // save for a foreign change.
    mStamp = StampFile();
    mbBackupPending = false;
    mbFailureReported = false;
    return true;
}

void SettingsStore::ReportFolderUnwritable()
{
    // The reason is that of the last system error, so this must be called directly after the
    // failing operation.
    const std::string reason = PosixError::DescribeLast();
    ReportFailure("Settings folder \"" + FolderOf(mPath) + "\" cannot be opened for writing (" + reason +
                  "); settings are not saved.\n");
}

void SettingsStore::ReportFailure(const std::string& line)
{
    // Every later write would fail the same way: one line until one succeeds.
    if (mbFailureReported)
        return;
    mbFailureReported = true;
    // The line contains a path, which may hold percent signs, so it is passed as an argument and
    // not as the format.
    ConsolePrintf(0, "FileSystem", "%s", line.c_str());
}

SettingsStore* SettingsStore::GetProcessStore()
{
    if (!gbProcessStoreResolved) {
        // Set before the lookup, so a missing configuration folder is remembered and not searched
        // for on every call.
        gbProcessStoreResolved = true;
        const std::string config = XdgFolders::ConfigHome();
        if (!config.empty())
            gpProcessStore = std::make_unique<SettingsStore>(config + kFolderName + "/" + kFileName);
    }
    return gpProcessStore.get();
}

// Pointers from GetProcessStore are invalid after this. No value needs saving first, since Write
// commits at once, and the next call looks the configuration folder up anew.
void SettingsStore::ResetProcessStore()
{
    gpProcessStore.reset();
    gbProcessStoreResolved = false;
}

// False covers a missing store, a path outside the root and an absent value alike; out is then
// unchanged.
bool RegistryReadString(const String& keyPath, const String& valueName, String& out)
{
    SettingsStore* store = SettingsStore::GetProcessStore();
    return store && store->Read(keyPath, valueName, out);
}

// True means the file has been replaced and its content read back, not merely that the value was
// queued.
bool RegistryWriteString(const String& keyPath, const String& valueName, const String& text)
{
    SettingsStore* store = SettingsStore::GetProcessStore();
    return store && store->Write(keyPath, valueName, text);
}
