/*
 * Writes archives: it lays out the header, name table and member data, and puts the new file in
 * the old one's place. The editing operations first stage raw member data in a scratch file and
 * build a new table beside it, then hand both to ReplaceArchive. That routine writes header, data
 * and padding, has the result read back, and mounts the new file. For chunked archives built from
 * raw data, WriteChunks compresses that data in between. Queue calls merely record entries, which
 * stay until BuildFromQueue consumes them. The editing calls hold the recursive mLock throughout.
 */
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/checksum/CRC32.h"
#include "core/codec/HuffmanTree.h"
#include "core/console/ConsoleBase.h"
#include "core/seams/ShellSeam.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "filesys/FileMemory.h"
#include "filesys/FilePosix.h"
#include "filesys/FileSysBase.h"
#include "filesys/HuffmanTreeFile.h"
#include "filesys/KVArchive.h"
#include "filesys/SystemPath.h"
#include "Platform/os/PosixError.h"

namespace {

// Upper limit of one copy or compare step, 1 MiB, so large archives pass through a small buffer.
constexpr int kCopyStep = 1 << 20;

// Lowers ASCII letters only; other bytes pass unchanged, so the result does not depend on the
// locale.
std::string LowerText(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Low byte first whatever the machine's own order: 0x00010203 is stored as 03 02 01 00.
void PutU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Same byte order as PutU32. A partial write counts as failure.
bool WriteU32(FileInterface* out, uint32_t v)
{
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return out->Write(b, 4) == 4;
}

// Deletes an unfinished write without closing it, so a replacing write leaves the old file.
void Abandon(FileInterface* file)
{
    delete file;
}

// The caller owns the result and releases it with CloseAndDelete; a failed open frees the object
// and gives null.
FileInterface* OpenByFullPath(const std::string& path, int mode)
{
    auto* file = new FilePosix;
    if (!file->Open(String(path), mode, 0)) {
        delete file;
        return nullptr;
    }
    return file;
}

// Accepts null, so cleanup code can call it without knowing how far the work got.
void CloseAndDelete(FileInterface* file)
{
    if (file) {
        file->Close();
        delete file;
    }
}

// Both files hold the same count bytes from their positions.
bool SameBytes(FileInterface& a, FileInterface& b, int64_t count)
{
    // At least one byte, so a zero count still has a valid buffer, and at most kCopyStep: 2.5 MiB
    // is compared in steps of 1, 1 and 0.5 MiB.
    std::vector<unsigned char> x(size_t(std::min<int64_t>(std::max<int64_t>(count, 1), kCopyStep)));
    std::vector<unsigned char> y(x.size());
    while (count > 0) {
        const int step = int(std::min<int64_t>(count, int64_t(x.size())));
        // A short read on either side counts as a difference, so a truncated file cannot pass as
        // equal.
        if (a.Read(x.data(), step) != step || b.Read(y.data(), step) != step ||
            std::memcmp(x.data(), y.data(), size_t(step)) != 0)
            return false;
        count -= step;
    }
    return true;
}

// Checks count bytes from the current position. A count of zero or less is true; a file that ends
// early is false.
bool AllZero(FileInterface& file, int64_t count)
{
    std::vector<unsigned char> x(size_t(std::min<int64_t>(std::max<int64_t>(count, 1), kCopyStep)));
    while (count > 0) {
        const int step = int(std::min<int64_t>(count, int64_t(x.size())));
        if (file.Read(x.data(), step) != step ||
            std::any_of(x.begin(), x.begin() + step, [](unsigned char c) { return c != 0; }))
            return false;
        count -= step;
    }
    return true;
}

} // namespace

// The caller owns the handle, and gets null when no scratch file can be made in the archive's
// directory.
FilePosix* KVArchive::OpenScratch() const
{
    // Nameless, beside the archive: an interrupted rewrite leaves nothing behind.
    auto* file = new FilePosix;
    if (!file->OpenScratch(mName.Directory())) {
        delete file;
        return nullptr;
    }
    return file;
}

// Copies from both files' current positions and moves them along. Short reads are continued; a
// read of zero or less before count is reached is a failure.
bool KVArchive::CopyBytes(FileInterface* from, FileInterface* to, int64_t count)
{
    std::vector<unsigned char> scratch(size_t(std::min<int64_t>(std::max<int64_t>(count, 1), kCopyStep)));
    while (count > 0) {
        const int step = int(std::min<int64_t>(count, int64_t(scratch.size())));
        const int got = from->Read(scratch.data(), step);
        if (got <= 0)
            return false;
        if (to->Write(scratch.data(), got) != got)
            return false;
        count -= got;
    }
    return true;
}

// Produces the plain table: folder count, then each folder as length and bytes; file count, then
// each file as length, name, a zero word, offset and size. Offsets count from the start of the
// data area. Enciphering and deflating are left to WriteHeader, which lets ReadsBackAsWritten
// compare this same form.
bool KVArchive::BuildTable(std::vector<unsigned char>& table) const
{
    const std::string prefix =
        FileSysBase::GetRoot() ? LowerText(FileSysBase::GetRoot()->GetLocationPath(2).c_str()) : std::string();
    table.clear();
    PutU32(table, uint32_t(mFolders.size()));
    for (const String& folder : mFolders) {
        std::string name = LowerText(std::string(folder.data(), folder.size()));
        // Folders are stored relative to the root's location 2. With a prefix of "c:/game/", the
        // folder "c:/game/data/" is stored as "data/". AddQueuedFile puts the prefix on in memory,
        // so this must undo it.
        if (!prefix.empty() && name.compare(0, prefix.size(), prefix) == 0)
            name.erase(0, prefix.size());
        PutU32(table, uint32_t(name.size()));
        table.insert(table.end(), name.begin(), name.end());
    }
    PutU32(table, uint32_t(mFiles.size()));
    for (const auto& [name, info] : mFiles) {
        const std::string lower = LowerText(name);
        PutU32(table, uint32_t(lower.size()));
        table.insert(table.end(), lower.begin(), lower.end());
        PutU32(table, 0);
        PutU32(table, uint32_t(info.mOffset));
        PutU32(table, uint32_t(info.mSize));
    }
    // Later steps pass the table size as an int, so it has to stay below 2 GiB.
    return table.size() < 0x7fffffff;
}

// Takes ownership. The table reaches the file with the next header written, and only from version
// 8 on.
void KVArchive::SetSymbolTable(std::unique_ptr<HuffmanTree> table)
{
    mpSymbolTable = std::move(table);
}

// Writes the header and table at the file's position and leaves it where member data must follow.
// It also updates mDataBase, and mDataSize for unchunked archives, so a caller that may fail
// afterwards has to save both first.
bool KVArchive::WriteHeader(FileInterface* out)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    std::vector<unsigned char> table;
    if (!out || !BuildTable(table))
        return false;
    // Unchunked data ends where the furthest member ends: members at 0 with size 100 and at 100
    // with size 50 give 150. In a chunked archive member offsets refer to the unpacked data, so
    // the stored size set by the caller is kept.
    if (mDataMode != 2) {
        int64_t end = 0;
        for (const auto& entry : mFiles)
            end = std::max(end, int64_t(entry.second.mOffset) + entry.second.mSize);
        mDataSize = int(end);
    }
    const uint32_t tableSize = uint32_t(table.size());
    // Taken over the plain table, so it must come before the enciphering below changes the buffer
    // in place.
    const uint32_t crc = CRC32(0, table.data(), table.size());
    if (mbEnciphered && tableSize >= 8) {
        if (!mCipher.Initialize())
            return false;
        // The cipher works on whole 8-byte blocks. Of a 21-byte table the first 16 bytes are
        // enciphered and the last 5 stay plain.
        mCipher.EncryptBuffer(table.data(), tableSize & ~7u);
    }
    // Staged in memory and handed to the file in one piece, not a word at a time.
    FileMemory staged;
    FileInterface* header = &staged;
    bool ok = WriteU32(header, uint32_t(mVersion)) && WriteU32(header, mbEnciphered ? 1 : 0);
    // The order of these version tests is the field order on disk. ReadsBackAsWritten uses the
    // same thresholds for the fields it compares, so a change here needs the matching change
    // there.
    if (ok && mVersion >= 2)
        ok = WriteU32(header, uint32_t(mReservedA));
    if (ok && mVersion >= 3) {
        ok = WriteU32(header, uint32_t(mDataMode)) && WriteU32(header, uint32_t(mChunkSizes.size()));
        for (size_t i = 0; ok && i < mChunkSizes.size(); ++i)
            ok = WriteU32(header, mChunkSizes[i]);
        ok = ok && WriteU32(header, uint32_t(mDataSize));
    }
    if (ok && mVersion >= 4)
        ok = WriteU32(header, 0) && WriteU32(header, uint32_t(mReservedC));
    if (ok && mVersion >= 5)
        ok = WriteU32(header, mbDebugStringsStripped ? 1 : 0) && WriteU32(header, mbMemberBlocksStripped ? 1 : 0);
    if (ok && mVersion >= 7)
        ok = WriteU32(header, uint32_t(mChunkSizeKB));
    if (ok && mVersion >= 8) {
        // The presence flag is a single byte, unlike the 32-bit flags before it.
        const unsigned char present = mpSymbolTable ? 1 : 0;
        ok = header->Write(&present, 1) == 1 && (!mpSymbolTable || WriteHuffmanTree(*mpSymbolTable, header));
    }
    if (ok && mVersion >= 9)
        ok = WriteU32(header, crc);
    // This is the unpacked size even when a deflated table follows; the packed size is then
    // written as a second word.
    ok = ok && WriteU32(header, tableSize);
    // Here the table is enciphered first and deflated second, the reverse of the order WriteChunks
    // uses for data.
    if (ok && mVersion >= 6 && mDataMode == 2) {
        uLong bound = compressBound(tableSize) + 64;
        std::vector<unsigned char> packed(bound);
        uint32_t packedSize = uint32_t(bound);
        ok = DeflateRaw(packed.data(), &packedSize, table.data(), tableSize, 9) == Z_OK &&
             WriteU32(header, packedSize) && header->Write(packed.data(), int(packedSize)) == int(packedSize);
    } else if (ok) {
        ok = header->Write(table.data(), int(tableSize)) == int(tableSize);
    }
    std::vector<unsigned char> bytes(size_t(staged.GetSize()));
    ok = ok && staged.Seek(0, 0) == 0 && staged.Read(bytes.data(), int(bytes.size())) == int(bytes.size()) &&
         out->Write(bytes.data(), int(bytes.size())) == int(bytes.size());
    // Member offsets are relative to this point, so the first data byte has to be written right
    // here.
    if (ok)
        mDataBase = out->GetPosition();
    return ok;
}

// Writes data from its current position to its end as the new data area; the caller keeps
// ownership of data. The table and chunk sizes must already describe it. Until Close succeeds, a
// failure leaves the old file and the old table in force.
bool KVArchive::ReplaceArchive(FileInterface* data, const FileTable& table, const std::vector<uint32_t>& chunkSizes,
                               void (*progress)(float))
{
    FileTable oldFiles = mFiles;
    std::vector<uint32_t> oldChunks = mChunkSizes;
    const int oldBase = mDataBase, oldSize = mDataSize;
    // Puts back the fields changed below so that they match the old file again. The saved copies
    // are moved out, so it is good for one call, and each use returns at once.
    auto restore = [&](const char* why) {
        mFiles = std::move(oldFiles);
        mChunkSizes = std::move(oldChunks);
        mDataBase = oldBase;
        mDataSize = oldSize;
        // The replacing write never touched the old file: mount it again.
        if (!mpFile)
            OpenArchiveFile(false);
        ConsolePrintf(0, nullptr, "KVArchive '%s': could not rewrite the archive (%s).\n", SystemPath(mName).c_str(),
                      why);
        return false;
    };
    // WriteArchive passes the archive's own members here, which makes these self-assignments and
    // changes nothing.
    mFiles = table;
    mChunkSizes = chunkSizes;
    const int dataStart = data->GetPosition();
    const int64_t total = int64_t(data->GetSize()) - dataStart;
    // Offsets and sizes are kept as int, so the data area cannot exceed INT32_MAX bytes.
    if (dataStart < 0 || total < 0 || total > INT32_MAX)
        return restore("bad data size");
    mDataSize = int(total);

    // A replacing write: the old archive stays in place until Close succeeds. The file layer
    // refuses to write a file that is open, so the read handle is let go meanwhile.
    if (mpFile && !mpFile->IsMemoryFile())
        CloseArchiveFile();
    FileInterface* out = new FilePosix;
    if (!out->Open(mName, FileInterface::eModeWrite, 0)) {
        delete out;
        return restore(PosixError::GetLast() == 32 ? "the archive is in use" : "cannot open for writing");
    }
    // Must follow the assignments of table, chunk sizes and data size, since the header is built
    // from them. It moves mDataBase to the new file's layout.
    if (!WriteHeader(out)) {
        Abandon(out);
        return restore("header");
    }
    int64_t remaining = total;
    std::vector<unsigned char> scratch(size_t(std::min<int64_t>(std::max<int64_t>(total, 1), kCopyStep)));
    while (remaining > 0) {
        const int step = int(std::min<int64_t>(remaining, int64_t(scratch.size())));
        const int got = data->Read(scratch.data(), step);
        if (got <= 0 || out->Write(scratch.data(), got) != got) {
            Abandon(out);
            return restore("data copy");
        }
        remaining -= got;
        if (progress)
            progress(1.0f - float(remaining) / float(total));
    }
    const int padLimit = mSaveGameSizeLimit >= 0 ? mSaveGameSizeLimit : GetSaveGameSizeLimit();
    // Only the user archive is padded, and a limit of 0 turns padding off. With a limit of
    // 0x300000 (3145728) and 3000000 bytes written, 145728 zero bytes follow. A larger archive
    // gets the console line and is still written.
    if (BareName() == String("user.kvarch") && padLimit > 0) {
        out->ReservedQueryB();
        out->Seek(0, 2);
        int64_t pad = int64_t(padLimit) - out->GetSize();
        if (pad < 0) {
            ConsolePrintf(0, nullptr, "******** Archive is bigger than pad size!\n");
        } else {
            // The buffer still holds the last copied data, and the read-back accepts nothing but
            // zeros after the data area.
            std::fill(scratch.begin(), scratch.end(), 0);
            while (pad > 0) {
                const int step = int(std::min<int64_t>(pad, int64_t(scratch.size())));
                if (out->Write(scratch.data(), step) != step) {
                    Abandon(out);
                    return restore("padding");
                }
                pad -= step;
            }
        }
    }
    const int64_t fileSize = out->GetPosition();
    // The check captures locals by reference and reads data a second time, so data must stay open
    // and seekable until Close has returned.
    out->SetCommitCheck(
        [&](FileInterface& written) { return ReadsBackAsWritten(written, data, dataStart, total, fileSize); });
    if (!out->Close()) {
        delete out;
        return restore(PosixError::GetLast() == 13 ? "the new file did not read back as written"
                                                   : "the new file could not take the old one's place");
    }
    delete out;

    CloseArchiveFile();
    // Cached chunks hold the old contents under the same chunk numbers and would otherwise be
    // served for the new file.
    DropCache();
    // The new file has already taken the old one's place, so a failure here does not go through
    // restore.
    if (!OpenArchiveFile(true))
        return false;
    // Chunk starts are positions in the file, so they are stale once the data base or the chunk
    // sizes change.
    ComputeChunkStarts();
    if (mDataMode == 2)
        SetupChunking();
    mbLoaded = true;
    return true;
}

int KVArchive::GetSaveGameSizeLimit()
{
    return ShellSeam::Get().PlatformGetSaveGameSizeLimit();
}

// Compares what the file says with what the members say, and only those fields that mVersion
// stores. It moves the read position of data.
bool KVArchive::ReadsBackAsWritten(FileInterface& written, FileInterface* data, int dataStart, int64_t dataBytes,
                                   int64_t fileSize)
{
    if (written.GetSize() != fileSize)
        return false;
    Contents back;
    if (!ParseArchive(&written, back))
        return false;
    const Header& h = back.mHeader;
    // An equal data base also shows that the header and table take up the same number of bytes.
    bool same = h.mVersion == mVersion && h.mbEnciphered == mbEnciphered && back.mDataBase == mDataBase;
    if (mVersion >= 2)
        same = same && h.mReservedA == mReservedA;
    if (mVersion >= 3)
        same = same && h.mDataMode == mDataMode && h.mChunkSizes == mChunkSizes && h.mDataSize == mDataSize;
    if (mVersion >= 4)
        same = same && h.mReservedC == mReservedC;
    if (mVersion >= 5)
        same = same && h.mbDebugStringsStripped == mbDebugStringsStripped &&
               h.mbMemberBlocksStripped == mbMemberBlocksStripped;
    if (mVersion >= 7)
        same = same && h.mChunkSizeKB == mChunkSizeKB;
    // For the symbol table only its presence is compared.
    if (mVersion >= 8)
        same = same && (back.mpSymbolTable != nullptr) == (mpSymbolTable != nullptr);
    std::vector<unsigned char> table;
    // The table is built again from mFiles and compared with the deciphered, inflated one, so this
    // covers the enciphering and packing as well.
    same = same && BuildTable(table) && table == back.mPlainTable;
    // The data area byte for byte, then nothing but the user archive's padding.
    same = same && written.Seek(back.mDataBase, 0) == back.mDataBase && data->Seek(dataStart, 0) == dataStart &&
           SameBytes(written, *data, dataBytes) && AllZero(written, fileSize - back.mDataBase - dataBytes);
    if (!same)
        ConsolePrintf(0, nullptr, "KVArchive '%s': the rewritten archive did not read back as written.\n",
                      SystemPath(mName).c_str());
    return same;
}

// Keeps the current table and swaps the data. The source must stand at the first data byte, and
// for a chunked archive it must hold the stored chunks that mChunkSizes describes.
bool KVArchive::WriteArchive(FileInterface* source, void (*progress)(float))
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!source)
        return false;
    return ReplaceArchive(source, mFiles, mChunkSizes, progress);
}

// Copies the data around the member into a scratch file and closes the gap in the table. The name
// must equal the table's key byte for byte.
bool KVArchive::RemoveFile(const String& name)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    const std::string key(name.data(), name.size());
    auto it = mFiles.find(key);
    if (it == mFiles.end())
        return false;
    // Chunks are compressed across member borders, so a member's bytes cannot simply be cut out.
    // RebuildWithout handles that case by unpacking.
    if (mDataMode == 2) {
        ConsolePrintf(0, nullptr, "KVArchive '%s': cannot remove \"%s\" from a chunked archive.\n",
                      SystemPath(mName).c_str(), name.c_str());
        return false;
    }
    if (!mpFile)
        return false;
    const FileInfo removed = it->second;
    SetDisabled(true, true, String());
    FileInterface* temp = OpenScratch();
    bool ok = temp && mpFile->Seek(mDataBase, 0) == mDataBase && CopyBytes(mpFile, temp, removed.mOffset);
    int64_t end = 0;
    for (const auto& entry : mFiles)
        end = std::max(end, int64_t(entry.second.mOffset) + entry.second.mSize);
    const int after = mDataBase + removed.mOffset + removed.mSize;
    ok = ok && mpFile->Seek(after, 0) == after &&
         CopyBytes(mpFile, temp, std::max<int64_t>(0, end - removed.mOffset - removed.mSize));
    if (ok) {
        FileTable table = mFiles;
        table.erase(table.find(key));
        // Members behind the gap move down. With a at 0 (100 bytes), b at 100 (50) and c at 150
        // (30), removing b copies 100 bytes, then the 30 from 150 on, and c moves to 100.
        for (auto& entry : table)
            if (entry.second.mOffset > removed.mOffset)
                entry.second.mOffset -= removed.mSize;
        // ReplaceArchive reads from the current position, so the scratch file has to be rewound
        // first.
        ok = temp->Seek(0, 0) == 0 && ReplaceArchive(temp, table, mChunkSizes, nullptr);
    } else {
        ConsolePrintf(0, nullptr, "KVArchive '%s': could not rewrite the archive (temporary data).\n",
                      SystemPath(mName).c_str());
    }
    CloseAndDelete(temp);
    SetDisabled(false, true, String());
    return ok;
}

// Maps source paths to member names. Names already in the table get their bytes replaced in place;
// the others are appended behind the existing data. Any failure while staging drops the whole
// commit.
bool KVArchive::CommitQueuedChanges(std::map<String, String> changes)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mDataMode == 2) {
        ConsolePrintf(0, nullptr, "KVArchive '%s': cannot commit changes into a chunked archive.\n",
                      SystemPath(mName).c_str());
        return false;
    }
    struct Replacement {
        FileInfo info;
        std::string source;
        std::string member;
        int change = 0;
    };
    std::vector<Replacement> replacements;
    std::vector<std::pair<std::string, std::string>> additions;
    for (const auto& [source, member] : changes) {
        const std::string key = LowerText(std::string(member.data(), member.size()));
        auto it = mFiles.find(key);
        if (it != mFiles.end())
            replacements.push_back({it->second, std::string(source.data(), source.size()), key, 0});
        else
            additions.emplace_back(std::string(source.data(), source.size()), key);
    }
    // Offset order lets the new data be written in one forward pass, alternating kept stretches
    // and replacements.
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement& a, const Replacement& b) { return a.info.mOffset < b.info.mOffset; });

    SetDisabled(true, true, String());
    FileInterface* temp = OpenScratch();
    const char* why = temp ? nullptr : "temporary data";
    int64_t end = 0;
    for (const auto& entry : mFiles)
        end = std::max(end, int64_t(entry.second.mOffset) + entry.second.mSize);
    int64_t pos = 0;
    for (Replacement& r : replacements) {
        if (why)
            break;
        // pos is the end of the last replaced member in the old data. A replacement starting
        // before it overlaps that member, as when two sources name the same non-empty member, and
        // the commit is refused.
        if (r.info.mOffset < pos || !mpFile || mpFile->Seek(int(mDataBase + pos), 0) != mDataBase + pos ||
            !CopyBytes(mpFile, temp, r.info.mOffset - pos)) {
            why = "archive data";
            break;
        }
        pos = int64_t(r.info.mOffset) + r.info.mSize;
        FileInterface* src = OpenByFullPath(r.source, FileInterface::eModeRead);
        if (!src) {
            why = "a source cannot be opened";
            break;
        }
        const int size = src->GetSize();
        // Growth of the member, negative when the new content is shorter.
        r.change = size - r.info.mSize;
        const bool copied = CopyBytes(src, temp, size);
        CloseAndDelete(src);
        if (!copied) {
            why = "source copy";
            break;
        }
    }
    // Copies what lies behind the last replacement, or all the data when there are only additions.
    if (!why && (!mpFile || mpFile->Seek(int(mDataBase + pos), 0) != mDataBase + pos ||
                 !CopyBytes(mpFile, temp, std::max<int64_t>(0, end - pos))))
        why = "archive data";

    FileTable table = mFiles;
    if (!why) {
        // shift turns an old offset into the current one. Take a at 0 (100 bytes), b at 100 (50)
        // and c at 150 (30), with a growing to 120 and b shrinking to 40. The first pass moves b
        // to 120 and c to 170; the second finds b at 100 + 20 and moves c to 160.
        int shift = 0;
        for (const Replacement& r : replacements) {
            for (auto& entry : table) {
                if (entry.first == r.member)
                    entry.second.mSize += r.change;
                if (entry.second.mOffset > r.info.mOffset + shift)
                    entry.second.mOffset += r.change;
            }
            shift += r.change;
        }
        for (const auto& [source, member] : additions) {
            FileInterface* src = OpenByFullPath(source, FileInterface::eModeRead);
            if (!src) {
                why = "a source cannot be opened";
                break;
            }
            // The scratch file now stands at the end of the kept data, so its position is the new
            // member's offset.
            const int offset = temp->GetPosition();
            const int size = src->GetSize();
            const bool copied = CopyBytes(src, temp, size);
            CloseAndDelete(src);
            if (!copied) {
                why = "source copy";
                break;
            }
            // Only the file name part becomes the key; a directory in the given member name is
            // dropped.
            table.emplace(std::string(String(member).FileName().c_str()), FileInfo{offset, size});
        }
    }
    bool ok = false;
    if (!why) {
        ok = temp->Seek(0, 0) == 0 && ReplaceArchive(temp, table, mChunkSizes, nullptr);
    } else {
        ConsolePrintf(0, nullptr, "KVArchive '%s': could not rewrite the archive (%s).\n", SystemPath(mName).c_str(),
                      why);
    }
    CloseAndDelete(temp);
    SetDisabled(false, true, String());
    return ok;
}

// Records the path without opening the file, so a missing file shows up only in BuildFromQueue.
// Both arguments must contain a path separator.
bool KVArchive::QueueFile(const String& path, const String& folder, bool allowDuplicate)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!path.HasPathSeparator() || !folder.HasPathSeparator())
        return false;
    // By the path's Symbol: the same path in other letter case is the same file.
    const Symbol key(path);
    if (!allowDuplicate && mQueuedPaths.count(key))
        return false;
    std::string rel = LowerText(std::string(folder.data(), folder.size()));
    if (FileSysBase::GetRoot()) {
        const std::string prefix = LowerText(FileSysBase::GetRoot()->GetLocationPath(2).c_str());
        if (!prefix.empty()) {
            const size_t at = rel.find(prefix);
            if (at != std::string::npos)
                rel.erase(at, prefix.size());
        }
    }
    // Files of one folder share an entry in mFolderList. The queue keeps its index, which stays
    // valid as the vector grows.
    int index = -1;
    for (size_t i = 0; i < mFolderList.size(); ++i)
        if (std::string(mFolderList[i].c_str()) == rel)
            index = int(i);
    if (index < 0) {
        mFolderList.push_back(String(rel));
        index = int(mFolderList.size()) - 1;
    }
    mQueue.push_back(QueuedFile{path, index, nullptr});
    mQueuedPaths.insert(key);
    return true;
}

// The caller keeps ownership of the handle and must leave it open until BuildFromQueue has run.
// Folder -1 means that no folder is recorded for it.
bool KVArchive::QueueOpenFile(FileInterface* file, bool allowDuplicate)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!file)
        return false;
    const String path = file->GetName();
    const Symbol key(path);
    if (!allowDuplicate && mQueuedPaths.count(key))
        return false;
    mQueue.push_back(QueuedFile{path, -1, file});
    mQueuedPaths.insert(key);
    return true;
}

// Appends one file to dataOut and enters it in the table. After a failed copy some bytes may
// remain in dataOut, but the table has no entry for them and the next file takes its offset from
// behind them.
bool KVArchive::AddQueuedFile(QueuedFile& q, FileInterface* dataOut, FileTable& table)
{
    FileInterface* src = q.mpFile;
    const bool opened = !src;
    if (!src) {
        // Through the mounted directory that owns the path's folder, which opens
        // the name in that folder only: a file from elsewhere is never taken.
        const String folder = q.mPath.Directory();
        FileSys_Directory* owner =
            FileSysBase::GetRoot() ? FileSysBase::GetRoot()->FindDirectoryByPath(folder) : nullptr;
        if (!owner) {
            ConsolePrintf(0, nullptr, "%s: Unable to find directory \"%s\"\n", "KVArchive::AddQueuedFile",
                          SystemPath(folder).c_str());
            return false;
        }
        src = owner->OpenFile(q.mPath.FileName(), FileInterface::eModeRead);
        if (!src)
            return false;
    }
    // The end position gives the size. Rewinding afterwards means a handle queued by the caller is
    // read from its start, wherever it stood.
    src->Seek(0, 2);
    const int offset = dataOut->GetPosition();
    const int size = src->GetPosition();
    src->Seek(0, 0);
    const bool ok = size >= 0 && CopyBytes(src, dataOut, size);
    // Only a file opened here is closed here. The root exists in that case, because the owner was
    // found through it.
    if (opened)
        FileSysBase::GetRoot()->CloseFile(src);
    if (!ok)
        return false;
    const std::string name = LowerText(String(q.mPath).FileName().c_str());
    // The key is the bare name, so files of the same name from two folders become two entries.
    table.emplace(name, FileInfo{offset, size});
    ConsolePrintf(1, nullptr, "Added: \"%s\" to archive.\n", name.c_str());
    if (q.mFolder >= 0 && size_t(q.mFolder) < mFolderList.size()) {
        const std::string prefix =
            FileSysBase::GetRoot() ? std::string(FileSysBase::GetRoot()->GetLocationPath(2).c_str()) : std::string();
        // Puts back the root prefix that QueueFile removed; BuildTable strips it again when
        // writing.
        mFolders.insert(String(LowerText(prefix + mFolderList[size_t(q.mFolder)].c_str())));
    }
    return true;
}

// Splits the source, from its position on, into chunks of C bytes and deflates each on its own, so
// one can be unpacked without the others. With 64 KB chunks, 150000 bytes give 65536, 65536 and
// 18928, the last filled up with zeros.
bool KVArchive::WriteChunks(FileInterface* out, FileInterface* source, std::vector<uint32_t>& chunkSizes,
                            void (*progress)(float))
{
    const int C = mChunkSizeKB * 1024;
    if (C <= 0 || C > kSharedBufferSize)
        return false;
    std::vector<unsigned char> input(static_cast<size_t>(C));
    std::vector<unsigned char> output(static_cast<size_t>(C));
    chunkSizes.clear();
    const int64_t total = int64_t(source->GetSize()) - source->GetPosition();
    int64_t remaining = total;
    if (mbEnciphered && !mCipher.Initialize())
        return false;
    while (remaining > 0) {
        if (progress)
            progress(float(total - remaining) / float(total));
        const int n = source->Read(input.data(), int(std::min<int64_t>(remaining, C)));
        if (n <= 0)
            return false;
        std::fill(input.begin() + n, input.end(), 0);
        uint32_t stored = uint32_t(C);
        // A chunk that does not shrink is stored as it is. A stored size equal to C therefore
        // means uncompressed, and a smaller one means deflated.
        if (DeflateRaw(output.data(), &stored, input.data(), uint32_t(C), 9) != Z_OK || stored >= uint32_t(C)) {
            std::memcpy(output.data(), input.data(), size_t(C));
            stored = uint32_t(C);
        }
        // Enciphered after deflating, in whole 8-byte blocks: of 1003 stored bytes the last 3 stay
        // plain.
        if (mbEnciphered)
            mCipher.EncryptBuffer(output.data(), stored & ~7u);
        if (out->Write(output.data(), int(stored)) != int(stored))
            return false;
        chunkSizes.push_back(stored);
        remaining -= n;
    }
    return true;
}

// Chunks the raw member data when the archive is chunked, then swaps it in;
// the scratch files go with it.
bool KVArchive::ReplaceFromRawData(bool ok, FileInterface* raw, const FileTable& table, void (*progress)(float),
                                   const char* failure)
{
    std::vector<uint32_t> chunkSizes;
    FileInterface* data = raw;
    FileInterface* chunks = nullptr;
    // Tolerates a null raw and an earlier failure, so callers can pass their result straight in
    // and leave the cleanup here.
    ok = ok && raw && raw->Seek(0, 0) == 0;
    if (ok && mDataMode == 2) {
        chunks = OpenScratch();
        ok = chunks && WriteChunks(chunks, raw, chunkSizes, progress) && chunks->Seek(0, 0) == 0;
        // The table keeps its offsets into the raw data; only the stored bytes are exchanged for
        // the chunks.
        data = chunks;
    }
    // ReplaceArchive gives its own reason when it cannot rewrite, so the failure text covers the
    // staging alone.
    if (ok)
        ok = ReplaceArchive(data, table, chunkSizes, progress);
    else
        ConsolePrintf(0, nullptr, "KVArchive '%s': %s\n", SystemPath(mName).c_str(), failure);
    CloseAndDelete(chunks);
    CloseAndDelete(raw);
    return ok;
}

// The queued files make up the whole new table; members the archive had before are not carried
// over.
bool KVArchive::BuildFromQueue(void (*progress)(float))
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    FileTable table;
    FilePosix* raw = OpenScratch();
    bool ok = raw != nullptr;
    for (size_t i = 0; ok && i < mQueue.size(); ++i) {
        // Staging, chunking and the final copy each report their own run of progress, so the value
        // starts again between them.
        if (progress)
            progress(float(i + 1) / float(mQueue.size()));
        // A file that cannot be read is skipped; scratch data that cannot be
        // written ends the build.
        if (mDataMode == 1 || mDataMode == 2)
            ok = AddQueuedFile(mQueue[i], raw, table) || !raw->HasWriteFailed();
    }
    // Cleared after the loop, because queued entries refer to mFolderList by index, and cleared on
    // failure too.
    mQueue.clear();
    mQueuedPaths.clear();
    mFolderList.clear();
    return ReplaceFromRawData(ok, raw, table, progress, "could not build the archive.");
}

// Reads members through SeekData and ReadData, so it works for chunked archives as well. Kept
// members are packed in table order without gaps: sizes 10 and 5 land at 0 and 10.
bool KVArchive::RebuildWithout(const std::set<String>& excluded)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    FileInterface* raw = OpenScratch();
    if (!raw) {
        ConsolePrintf(0, nullptr, "KVArchive '%s': could not rewrite the archive (temporary data).\n",
                      SystemPath(mName).c_str());
        return false;
    }
    // Comes after the scratch file is open, so the early return above has nothing to undo.
    SetDisabled(true, true, String());
    FileTable table;
    bool ok = true;
    std::vector<unsigned char> buffer;
    for (const auto& [name, info] : mFiles) {
        if (excluded.count(String(name)))
            continue;
        // The position is taken before the member is written, which makes it the member's new
        // offset. An empty member gets its entry but no bytes.
        table.emplace(name, FileInfo{raw->GetPosition(), info.mSize});
        buffer.resize(size_t(std::max(info.mSize, 1)));
        SeekData(mDataBase + info.mOffset, 0);
        if (info.mSize > 0 && (ReadData(buffer.data(), info.mSize) != info.mSize ||
                               raw->Write(buffer.data(), info.mSize) != info.mSize)) {
            ok = false;
            break;
        }
    }
    // raw is closed and deleted in this call, also when ok is already false, and must not be used
    // afterwards.
    ok = ReplaceFromRawData(ok, raw, table, nullptr, "could not rewrite the archive (member data).");
    SetDisabled(false, true, String());
    return ok;
}
