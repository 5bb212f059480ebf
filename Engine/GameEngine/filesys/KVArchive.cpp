/*
 * Loads packed archives: it opens the file, parses and checks the header and member table, and
 * prepares the state for chunked data. Open leads to ReadHeader, which lets ParseArchive fill a
 * separate Contents; this is moved into the object only after ParseTable and ValidateLayout accept
 * it, so a refused archive stays unloaded with the cause recorded. Each archive enters itself in a
 * process-wide list, used to find a parent and to visit all archives. mLock guards one archive,
 * gArchivesLock the list, and KVArchive_SharedBufferLock the buffer they share.
 */
#include "filesys/KVArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/checksum/CRC32.h"
#include "core/codec/HuffmanTree.h"
#include "core/codec/InflateRaw.h"
#include "core/console/ConsoleBase.h"
#include "core/thread/JobManager_Async.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "filesys/FilePosix.h"
#include "filesys/FileSysBase.h"
#include "filesys/HuffmanTreeFile.h"
#include "filesys/KVArchive_File.h"
#include "filesys/SystemPath.h"

namespace {

// Not recursive, and both the constructor and destructor of KVArchive take it, so no archive may
// be created or deleted while it is held.
std::mutex gArchivesLock;
std::vector<KVArchive*> gArchives;

// Largest table we accept: far above any real one, small enough to allocate.
constexpr uint32_t kMaxTableSize = 256u << 20;
// Raw deflate cannot expand more than about 1032:1.
constexpr uint64_t kMaxInflateRatio = 1032;

// Changes only the ASCII capitals, so the result does not depend on the locale and other bytes
// pass through unchanged.
std::string Lower(const std::string& s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool ReadU32(FileInterface* file, uint32_t& out)
{
    unsigned char b[4];
    if (file->Read(b, 4) != 4)
        return false;
    // The lowest byte comes first in the file: 10 02 00 00 in hex gives 528. After a short read
    // out keeps its old value.
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

JobManager* GetArchiveJobManager()
{
    if (JobManager* platformManager = ShellSeam::Get().PlatformGetJobManager())
        return platformManager;
    // Without a platform (the tools): one for the process, which lives on
    // because jobs may still be draining while archives go away at exit.
    static JobManager_Async* manager = new JobManager_Async();
    return manager;
}

} // namespace

int DeflateRaw(void* destination, uint32_t* destinationLength, const void* source, uint32_t sourceLength, int level)
{
    z_stream stream{};
    // Window bits of -15 make zlib write a raw deflate stream, without header or checksum, which
    // is what InflateTable expects.
    int result = deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    if (result != Z_OK)
        return result;
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    stream.avail_in = sourceLength;
    stream.next_out = static_cast<Bytef*>(destination);
    // destinationLength is the room available on entry and becomes the number of bytes written on
    // success; on failure it stays as it was.
    stream.avail_out = *destinationLength;
    result = deflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    deflateEnd(&stream);
    if (result == Z_STREAM_END) {
        *destinationLength = uint32_t(produced);
        return Z_OK;
    }
    // With Z_FINISH, Z_OK means the output filled up before the stream ended. It is turned into an
    // error so that the caller does not take a cut stream for a whole one.
    return result == Z_OK ? Z_BUF_ERROR : result;
}

std::mutex KVArchive_SharedBufferLock;
unsigned char* KVArchive_SharedBuffer = nullptr;

KVArchive::KVArchive()
{
    std::lock_guard<std::mutex> lock(gArchivesLock);
    gArchives.push_back(this);
}

KVArchive::~KVArchive()
{
    {
        // This lock ends with its block, before the list lock is taken, so the destructor never
        // holds both.
        std::lock_guard<std::recursive_mutex> lock(mLock);
        StopAccessLog();
        CloseArchiveFile();
        delete mpJobSet;
        mpJobSet = nullptr;
    }
    std::lock_guard<std::mutex> lock(gArchivesLock);
    // Other archives may still have this one as their parent, so those links are cleared before
    // the object is gone.
    for (KVArchive* a : gArchives)
        if (a->mpParent == this)
            a->mpParent = nullptr;
    gArchives.erase(std::remove(gArchives.begin(), gArchives.end(), this), gArchives.end());
    // The last archive to go frees the shared buffer; SetupChunking allocates it again when a
    // chunked archive is loaded later.
    if (gArchives.empty()) {
        std::lock_guard<std::mutex> bufferLock(KVArchive_SharedBufferLock);
        delete[] KVArchive_SharedBuffer;
        KVArchive_SharedBuffer = nullptr;
    }
}

int KVArchive::GetArchiveCount()
{
    std::lock_guard<std::mutex> lock(gArchivesLock);
    return int(gArchives.size());
}

// Clears what a load fills in but leaves the file, the name and the job set alone. ReadHeader
// relies on that, as it sets mpFile and mName before calling this.
void KVArchive::Reset()
{
    mFiles.clear();
    mFolders.clear();
    mChunkSizes.clear();
    mChunkStarts.clear();
    mpSymbolTable.reset();
    DropCache();
    mChunkSlots.clear();
    mDataBase = 0;
    mDataSize = 0;
    mDataPosition = 0;
    mbLoaded = false;
    mRejectCause = eNotRejected;
    mRejectReason.clear();
}

String KVArchive::BareName() const
{
    return mName.FileName();
}

void KVArchive::CloseArchiveFile()
{
    if (!mpFile)
        return;
    // How the file goes depends on where it came from. The memory file is deleted before the bytes
    // in mMemoryCopy that it was given, and shrink_to_fit asks for their storage back, which clear
    // alone would keep.
    if (mpFile->IsMemoryFile()) {
        delete mpFile;
        mMemoryCopy.clear();
        mMemoryCopy.shrink_to_fit();
    } else if (mbOwnsFile) {
        mpFile->Close();
        delete mpFile;
    } else if (FileSysBase::GetRoot()) {
        // A file that the root opened must be handed back to the root; it is not deleted here.
        FileSysBase::GetRoot()->CloseFile(mpFile);
    } else {
        mpFile->Close();
    }
    mpFile = nullptr;
    mbOwnsFile = false;
}

bool KVArchive::OpenArchiveFile(bool report)
{
    // The full path first; the bare name through the mounted directories as the fallback.
    auto* file = new FilePosix;
    if (file->Open(mName, FileInterface::eModeRead, uint32_t(GetAccessMode()))) {
        mpFile = file;
        mbOwnsFile = true;
        return true;
    }
    delete file;
    // Only a name without a path falls back to the mounted directories. A full path that fails to
    // open is not looked for elsewhere.
    if (FileSysBase::GetRoot() && mName.HasPathSeparator() == false) {
        // One attempt: the file layer already retries media errors a bounded number of times.
        mpFile = FileSysBase::GetRoot()->OpenFile(BareName(), FileInterface::eModeRead, GetAccessMode());
        mbOwnsFile = false;
        if (mpFile)
            return true;
    }
    if (report)
        ConsolePrintf(0, nullptr, "Failed to open archive: \"%s\".\n", SystemPath(mName).c_str());
    return false;
}

void KVArchive::Open(const String& path)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mName = path;
    Reset();
    // Whatever file the archive holds goes, a memory copy included: opening
    // reads the archive file anew from its start.
    CloseArchiveFile();
    if (!OpenArchiveFile(true))
        return;

    const String bare = BareName();
    // The file name itself selects the mode: MEM in capitals anywhere in the bare name loads the
    // whole archive into memory first.
    if (std::strstr(bare.c_str(), "MEM")) {
        ConsolePrintf(0, nullptr, "Copying \"%s\" to memory.\n", bare.c_str());
        const int size = mpFile->GetSize();
        // A negative size would become a huge number as size_t, so it is raised to 0 here and
        // refused by the check on the next line.
        std::vector<unsigned char> copy(size_t(std::max(size, 0)));
        const bool ok = size >= 0 && mpFile->Read(copy.data(), size) == size;
        // The original file is closed whether or not the copy worked: on success the memory file
        // replaces it, on failure the archive is left with no file.
        CloseArchiveFile();
        if (!ok) {
            ConsolePrintf(0, nullptr, "Failed to open archive: \"%s\".\n", SystemPath(mName).c_str());
            return;
        }
        mMemoryCopy = std::move(copy);
        auto* memory = new FileInterface_MemBuffer;
        memory->SetBuffer(mMemoryCopy.data(), int(mMemoryCopy.size()), 0, false);
        memory->SetName(bare);
        mpFile = memory;
    } else if (!std::strstr(bare.c_str(), "DISC")) {
        mpFile->ReservedQueryA();
    }
    ReadHeader(mpFile);
}

// Only records and prints the cause; the caller still has to return false. For the CRC and key
// causes the printed line is fixed and the reason text is just stored.
void KVArchive::Reject(const char* why, RejectCause cause)
{
    mRejectCause = cause;
    mRejectReason = why;
    if (cause == eRejectedCrc)
        ConsolePrintf(0, nullptr, "KVArchive '%s' failed CRC test, check your encryption key!\n",
                      SystemPath(mName).c_str());
    else if (cause == eRejectedNoKey)
        ConsolePrintf(0, nullptr, "KVArchive '%s' cannot be read without the cipher key.\n", SystemPath(mName).c_str());
    else
        ConsolePrintf(0, nullptr, "KVArchive '%s' is damaged: %s\n", SystemPath(mName).c_str(), why);
}

bool KVArchive::ReadHeader(FileInterface* file)
{
    // Recursive, because Open already holds this lock when it calls here.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mpFile = file;
    if (mName.empty() && file)
        mName = file->GetName();
    Reset();
    // Parsed into a local first. If that fails, the tables stay empty and mbLoaded stays false, as
    // Reset left them.
    Contents contents;
    if (!file || !ParseArchive(file, contents))
        return false;

    const Header& h = contents.mHeader;
    mVersion = h.mVersion;
    mbEnciphered = h.mbEnciphered;
    mReservedA = h.mReservedA;
    mDataMode = h.mDataMode;
    mDataSize = h.mDataSize;
    mReservedC = h.mReservedC;
    mbDebugStringsStripped = h.mbDebugStringsStripped;
    mbMemberBlocksStripped = h.mbMemberBlocksStripped;
    mChunkSizeKB = h.mChunkSizeKB;
    mChunkSizes = std::move(contents.mHeader.mChunkSizes);
    mpSymbolTable = std::move(contents.mpSymbolTable);
    mFolders = std::move(contents.mFolders);
    mFiles = std::move(contents.mFiles);
    mDataBase = contents.mDataBase;
    // Needs the chunk sizes moved in above, as does SetupChunking, which makes one slot for each
    // of them.
    ComputeChunkStarts();
    FindParent();
    if (mDataMode == 2)
        SetupChunking();
    mbLoaded = true;
    return true;
}

namespace {

// Raw inflate into a buffer that grows with what the stream really produces, so a
// table size claimed by a few bytes of input never becomes a large allocation.
bool InflateTable(const unsigned char* source, uint32_t sourceLength, uint32_t expected,
                  std::vector<unsigned char>& out)
{
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = sourceLength;
    // Starts with four times the input or 64 KB, whichever is larger, but not above the expected
    // size. For 1000 bytes of input and 200000 expected, the buffer goes 65536, 131072, 200000. At
    // least one byte is kept so that zlib gets a valid output pointer even when 0 bytes are
    // expected.
    out.assign(std::max<size_t>(1, std::min<size_t>(expected, std::max<size_t>(size_t(sourceLength) * 4, 1 << 16))), 0);
    int result = Z_OK;
    while (result == Z_OK) {
        if (stream.total_out == out.size() && out.size() < expected)
            out.resize(std::min<size_t>(expected, out.size() * 2));
        // Set again on every pass, since resize may have moved the buffer.
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = uInt(out.size() - stream.total_out);
        // Z_BUF_ERROR: no progress is possible (input used up, or the table is full).
        result = inflate(&stream, Z_NO_FLUSH);
    }
    // The stream must end exactly at the expected size; a table that is shorter or longer is
    // refused.
    const bool ok = result == Z_STREAM_END && stream.total_out == expected;
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return ok;
}

} // namespace

// Reads the file in its stored order: version, the fields that version has, table size, table.
// What follows the table is the data area. Each refusal goes through Reject, so the caller needs
// only the result.
bool KVArchive::ParseArchive(FileInterface* file, Contents& out)
{
    const int64_t fileSize = file->GetSize();
    auto remaining = [&]() { return fileSize - int64_t(file->GetPosition()); };

    uint32_t word = 0;
    if (!ReadU32(file, word)) {
        Reject("the header is truncated.");
        return false;
    }
    const int version = int(word);
    uint32_t tableSize = 0;
    uint32_t crc = 0;
    Header& h = out.mHeader;
    h.mVersion = version;
    // Here the first word is not a version but the table size. As negative values are refused,
    // only 0 gets through, which means an empty table and a data area starting at byte 4.
    if (version < 1) {
        if (version < 0) {
            Reject("unknown version.");
            return false;
        }
        tableSize = word;
        h.mbEnciphered = false;
    } else {
        if (version > 9) {
            Reject("unknown version.");
            return false;
        }
        uint32_t v = 0;
        // From here ok carries the state along: once a read fails, the later fields are skipped
        // and a single message below covers them all.
        bool ok = ReadU32(file, v);
        h.mbEnciphered = v != 0;
        if (ok && version >= 2 && (ok = ReadU32(file, v)))
            h.mReservedA = int(v);
        if (ok && version >= 3) {
            uint32_t count = 0;
            ok = ReadU32(file, v) && ReadU32(file, count);
            h.mDataMode = int(v);
            // Each chunk size takes 4 bytes, so a count of 1000 needs 4000 bytes still in the
            // file. Checked before the resize, so a corrupt count cannot cause a large allocation.
            if (ok && int64_t(count) * 4 > remaining()) {
                Reject("the chunk count runs past the file.");
                return false;
            }
            h.mChunkSizes.resize(ok ? count : 0);
            for (uint32_t i = 0; ok && i < count; ++i)
                ok = ReadU32(file, h.mChunkSizes[i]);
            if (ok && (ok = ReadU32(file, v)))
                h.mDataSize = int(v);
        }
        if (ok && version >= 4) {
            // Two words are stored here; the first is read only to step over it.
            ok = ReadU32(file, v) && ReadU32(file, word);
            h.mReservedC = int(word);
        }
        if (ok && version >= 5) {
            ok = ReadU32(file, v) && ReadU32(file, word);
            h.mbDebugStringsStripped = v != 0;
            h.mbMemberBlocksStripped = word != 0;
        }
        // Only the chunked data area is cut by this size; other archives keep
        // whatever they hold and get it written back unchanged.
        if (ok && version >= 7 && (ok = ReadU32(file, v)))
            h.mChunkSizeKB = int(v);
        // Applies only to chunked data. The upper limit makes sure that one whole chunk fits in
        // the shared buffer.
        if (ok && h.mDataMode == 2 && (h.mChunkSizeKB < 1 || h.mChunkSizeKB > kSharedBufferSize / 1024)) {
            Reject("bad chunk size.");
            return false;
        }
        if (ok && version >= 8) {
            unsigned char present = 0;
            // A single byte, unlike the words around it, says whether a symbol table follows.
            ok = file->Read(&present, 1) == 1;
            if (ok && present) {
                out.mpSymbolTable = std::make_unique<HuffmanTree>();
                if (!ReadHuffmanTree(*out.mpSymbolTable, file)) {
                    Reject("the symbol table is damaged.");
                    return false;
                }
            }
        }
        if (ok && version >= 9)
            ok = ReadU32(file, crc);
        if (ok)
            ok = ReadU32(file, tableSize);
        if (!ok) {
            Reject("the header is truncated.");
            return false;
        }
    }

    // Every size is checked against the bytes the file holds before anything is
    // allocated for it.
    if (tableSize > kMaxTableSize) {
        Reject("the table size is out of range.");
        return false;
    }
    std::vector<unsigned char> table;
    if (version >= 6 && h.mDataMode == 2) {
        uint32_t packed = 0;
        // The packed size must fit in the rest of the file, and the claimed table size must be one
        // that deflate can reach: 10 packed bytes allow at most 10 * 1032 + 64 = 10384. The 64
        // leaves some slack for very small streams.
        if (!ReadU32(file, packed) || int64_t(packed) > remaining() ||
            uint64_t(tableSize) > uint64_t(packed) * kMaxInflateRatio + 64) {
            Reject("the compressed table size is out of range.");
            return false;
        }
        std::vector<unsigned char> source(packed);
        if (file->Read(source.data(), int(packed)) != int(packed) ||
            !InflateTable(source.data(), packed, tableSize, table)) {
            Reject("the table does not inflate.");
            return false;
        }
    } else {
        if (int64_t(tableSize) > remaining()) {
            Reject("the table is truncated.");
            return false;
        }
        table.resize(tableSize);
        if (file->Read(table.data(), int(tableSize)) != int(tableSize)) {
            Reject("the table is truncated.");
            return false;
        }
    }

    // Runs after inflating, because the cipher covers the plain table and not its compressed form.
    // Only whole blocks of 8 bytes are deciphered: of 29 bytes the first 24 change and the last 5
    // are used as stored. A table under 8 bytes needs no key.
    if (h.mbEnciphered && tableSize >= 8) {
        if (!mCipher.Initialize()) {
            Reject("no cipher key", eRejectedNoKey);
            return false;
        }
        mCipher.DecryptBuffer(table.data(), tableSize & ~7u);
    }
    // The sum covers the deciphered table, so a wrong key shows up here, before any of the bytes
    // are parsed.
    if (version >= 9 && CRC32(0, table.data(), tableSize) != crc) {
        Reject("the table fails its CRC check.", eRejectedCrc);
        return false;
    }
    // The read position right after the table is where the data area begins.
    out.mDataBase = file->GetPosition();
    // The layout is checked only if the table parsed. The plain bytes are handed over in either
    // case.
    const bool ok = ParseTable(table.data(), tableSize, out) && ValidateLayout(out, fileSize);
    out.mPlainTable = std::move(table);
    return ok;
}

bool KVArchive::ParseTable(const unsigned char* table, uint32_t size, Contents& out)
{
    uint32_t at = 0;
    auto u32 = [&](uint32_t& value) {
        // at never passes size, so this unsigned difference cannot wrap. Testing at + 4 against
        // size instead could overflow.
        if (size - at < 4)
            return false;
        value = uint32_t(table[at]) | uint32_t(table[at + 1]) << 8 | uint32_t(table[at + 2]) << 16 |
                uint32_t(table[at + 3]) << 24;
        at += 4;
        return true;
    };
    auto text = [&](std::string& value) {
        uint32_t length = 0;
        // The length is compared with what is left before any bytes are taken, so a corrupt one
        // cannot read past the table.
        if (!u32(length) || length > size - at)
            return false;
        value.assign(reinterpret_cast<const char*>(table + at), length);
        at += length;
        return true;
    };
    const std::string prefix =
        FileSysBase::GetRoot() ? std::string(FileSysBase::GetRoot()->GetLocationPath(2).c_str()) : std::string();
    uint32_t count = 0;
    if (size == 0)
        return true; // the header-less form of an empty archive
    // Even an empty folder name takes 4 bytes for its length, so 100 bytes left allow at most 25
    // folders. This also bounds the loop below.
    if (!u32(count) || count > (size - at) / 4) {
        Reject("the folder count runs past the table.");
        return false;
    }
    std::string s;
    for (uint32_t i = 0; i < count; ++i) {
        if (!text(s)) {
            Reject("a folder name runs past the table.");
            return false;
        }
        out.mFolders.insert(String(Lower(prefix + s)));
    }
    // A file entry takes at least 16 bytes: name length, reserved word, offset and size. With 100
    // bytes left, 6 files are the most that can follow.
    if (!u32(count) || count > (size - at) / 16) {
        Reject("the file count runs past the table.");
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t reserved = 0, offset = 0, length = 0;
        if (!text(s) || !u32(reserved) || !u32(offset) || !u32(length)) {
            Reject("a file entry runs past the table.");
            return false;
        }
        // An embedded zero would cut the name short wherever it is used as a C string. Offsets and
        // sizes are kept as int, so a value with the top bit set, such as 0x80000000, would turn
        // negative.
        if (s.empty() || s.find('\0') != std::string::npos || int32_t(offset) < 0 || int32_t(length) < 0) {
            Reject("a file entry is malformed.");
            return false;
        }
        out.mFiles.emplace(s, FileInfo{int(offset), int(length)});
    }
    return true;
}

bool KVArchive::ValidateLayout(const Contents& contents, int64_t fileSize)
{
    const int64_t area = fileSize - contents.mDataBase;
    int64_t end = 0;
    // Summed in 64 bits, as an offset and a size that each fit in an int can overflow one
    // together.
    for (const auto& [name, info] : contents.mFiles)
        end = std::max(end, int64_t(info.mOffset) + info.mSize);
    // Without chunks, offsets point straight into the data area, so the furthest member end has to
    // lie inside the file.
    if (contents.mHeader.mDataMode != 2) {
        if (end > area) {
            Reject("a member runs past the end of the file.");
            return false;
        }
        return true;
    }
    // Only what the reader's arithmetic cannot survive is refused here. A stored
    // size below the chunk size is a deflate stream, even an empty one: a chunk
    // that does not inflate fails the reads that touch it, not the archive.
    const std::vector<uint32_t>& chunks = contents.mHeader.mChunkSizes;
    const int64_t chunk = int64_t(contents.mHeader.mChunkSizeKB) * 1024;
    int64_t sum = 0;
    for (const uint32_t stored : chunks) {
        if (stored > uint32_t(kSharedBufferSize)) {
            Reject("a chunk size is out of range.");
            return false;
        }
        sum += stored;
    }
    if (sum > area) {
        Reject("the chunks run past the end of the file.");
        return false;
    }
    // In chunked archives, offsets count unpacked bytes, so members are measured against the chunk
    // count times the chunk size. Three chunks of 1 KB hold 3072 bytes; a member at 3000 with size
    // 100 ends at 3100 and is refused. The INT32_MAX limit keeps every position within an int.
    if (end > int64_t(chunks.size()) * chunk || int64_t(chunks.size()) * chunk > INT32_MAX) {
        Reject("a member runs past the last chunk.");
        return false;
    }
    return true;
}

void KVArchive::ComputeChunkStarts()
{
    mChunkStarts.resize(mChunkSizes.size());
    int64_t sum = 0;
    for (size_t i = 0; i < mChunkSizes.size(); ++i) {
        // Each start is the sum of the stored sizes before it: sizes 100, 50 and 70 give starts 0,
        // 100 and 150.
        mChunkStarts[i] = sum;
        sum += mChunkSizes[i];
    }
}

void KVArchive::FindParent()
{
    ConsolePrintf(2, nullptr, "Looking for globals for %s\n", SystemPath(mName).c_str());
    const String bare = BareName();
    std::vector<KVArchive*> all;
    {
        std::lock_guard<std::mutex> lock(gArchivesLock);
        // Works on a copy so that the list lock is not held during the search and its console
        // output.
        all = gArchives;
    }
    for (KVArchive* g : all) {
        if (g == this || !g->mbGlobal)
            continue;
        const String gBare = g->BareName();
        // The first six characters of the global archive's name are dropped and the rest must
        // occur in this archive's name, case included: ABCDEF_hud.kvarch matches menu_hud.kvarch
        // through _hud.kvarch. The first match in list order wins.
        const std::string suffix = gBare.size() > 6 ? std::string(gBare.c_str() + 6) : std::string();
        ConsolePrintf(0, nullptr, "Checking global archive with suffix %s...\n", suffix.c_str());
        if (std::strstr(bare.c_str(), suffix.c_str())) {
            ConsolePrintf(0, nullptr, "Match! Setting as parent...\n");
            mpParent = g;
            break;
        }
    }
}

void KVArchive::SetupChunking()
{
    // Kept when the archive is opened again, since Reset does not touch it; the destructor deletes
    // it.
    if (!mpJobSet)
        mpJobSet = GetArchiveJobManager()->CreateJobSet();
    {
        std::lock_guard<std::mutex> lock(KVArchive_SharedBufferLock);
        if (!KVArchive_SharedBuffer)
            KVArchive_SharedBuffer = new unsigned char[kSharedBufferSize];
    }
    // One empty slot for each chunk, so a chunk number serves as the index in mChunkSizes,
    // mChunkStarts and here.
    mChunkSlots.assign(mChunkSizes.size(), nullptr);
}

void KVArchive::DumpContents()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    ConsolePrintf(0, nullptr, "ARCHIVE DUMP\n");
    // Sorted through the set, so members that compare equal are printed once, whatever their names
    // are.
    std::set<FileInfo, FileInfoCompare> infos;
    for (const auto& [name, info] : mFiles)
        infos.insert(info);
    for (const FileInfo& info : infos) {
        ConsolePrintf(0, nullptr, "offset: %d\n", info.mOffset);
        ConsolePrintf(0, nullptr, "size: %d\n", info.mSize);
    }
    ConsolePrintf(0, nullptr, "Total DataSize = %d\n", mDataSize);
}

void KVArchive::ReleaseAll()
{
    // A copy is needed because each delete below locks gArchivesLock and removes the archive from
    // gArchives.
    std::vector<KVArchive*> all;
    {
        std::lock_guard<std::mutex> lock(gArchivesLock);
        all = gArchives;
    }
    // All parent links are cut before the first delete, so no remaining archive points at a global
    // one that is gone.
    for (KVArchive* a : all)
        a->mpParent = nullptr;
    for (KVArchive* a : all)
        if (a->mbGlobal)
            delete a;
    DeleteUnownedGlobalDirectory();
}

void KVArchive::CloseUserArchiveFiles()
{
    std::vector<KVArchive*> all;
    {
        std::lock_guard<std::mutex> lock(gArchivesLock);
        all = gArchives;
    }
    for (KVArchive* a : all) {
        // Taken after the list lock has been released, one archive at a time, so a long operation
        // on one archive does not block the list.
        std::lock_guard<std::recursive_mutex> lock(a->mLock);
        if (a->mpFile && !a->mpFile->IsMemoryFile() &&
            Lower(std::string(a->mName.data(), a->mName.size())).find("user.kvarch") != std::string::npos)
            a->mpFile->Close();
    }
}

bool KVArchive::Matches(const String& lowerPattern, const std::string& name)
{
    // Only the name is lowered here; the caller must pass a pattern that is already lower case.
    return lowerPattern.MatchesWildcard(std::string_view(Lower(name)));
}
