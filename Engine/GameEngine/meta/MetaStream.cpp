/*
 * Reads and writes a container made of a plain four-byte magic, a version list and a payload, the
 * last two passing through fixed-size blocks when enciphered. Opening a container for reading
 * decodes the header at once, and later reads pull bytes through ReadData, ReadRaw and FillBlock.
 * Writing gathers the payload in a memory file, and Close then sends header and payload to the
 * target, since the version list is complete only at that point. Both directions share the block
 * buffer, offset and counter, and BeginBlock and EndBlock must pair up because they work on one
 * stack.
 */
#include "meta/MetaStream.h"

#include <algorithm>
#include <cstring>

#include "core/console/ConsoleBase.h"
#include "filesys/FileInterface.h"
#include "filesys/FileMemory.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "filesys/SystemPath.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/SerializedVersionInfo.h"

namespace {

// Block rules of one magic. Both periods count blocks and serve as divisors in TransformBlock, so
// the zeros of the plain magics must not get there; ReadHeader copies these values for enciphered
// magics only.
struct MagicInfo {
    uint32_t mMagic;
    int mFormat;
    bool mbEncrypted;
    int mBlockSize;
    int mCipherPeriod;
    int mPlainPeriod;
};

constexpr MagicInfo kMagics[] = {
    {MetaStream::eMagic_NIBM, 1, false, 0, 0, 0},      {MetaStream::eMagic_SEBM, 1, true, 64, 64, 100},
    {MetaStream::eMagic_MBIN2a, 2, true, 128, 32, 80}, {MetaStream::eMagic_MBIN2b, 2, true, 128, 32, 80},
    {MetaStream::eMagic_MBIN2c, 2, true, 128, 32, 80}, {MetaStream::eMagic_ERTM, 3, false, 0, 0, 0},
    {MetaStream::eMagic_MSV3, 3, true, 256, 8, 24},
};

const MagicInfo* FindMagic(uint32_t magic)
{
    for (const MagicInfo& info : kMagics)
        if (info.mMagic == magic)
            return &info;
    return nullptr;
}

// Last component of a name: after the last '\', else after the last '/'.
String LastComponent(const String& name)
{
    size_t cut = name.rfind('\\');
    if (cut == String::npos)
        cut = name.rfind('/');
    return cut == String::npos ? name : String(name.substr(cut + 1));
}

// Text up to and including the last separator.
String DirectoryPart(const String& name)
{
    const size_t cut = name.find_last_of("\\/");
    return cut == String::npos ? String() : String(name.substr(0, cut + 1));
}

bool IsQualified(const String& name)
{
    // Drive letters and UNC names as stored in content, or a rooted engine path.
    if (!name.empty() && (name[0] == '\\' || name[0] == '/'))
        return true;
    return name.size() >= 2 && (name[1] == ':' || name[1] == '\\');
}

// Types whose fingerprint can be compared: found, and serialized at all.
bool IsCurrent(const MetaVersionEntry& entry)
{
    MetaClassDescription* type = MetaClassDescription::FindBySymbol(entry.mTypeSymbol);
    if (!type)
        return false;
    SerializedVersionInfo* info = MetaClassDescription::GetSerializedVersionInfo(type);
    return info && info->mVersionCrc == entry.mVersionCrc;
}

} // namespace

// An unknown magic counts as not enciphered.
bool MetaStream::IsEncipheredMagic(uint32_t magic)
{
    const MagicInfo* info = FindMagic(magic);
    return info && info->mbEncrypted;
}

MetaStream::MetaStream()
{
    mBlockStack.reserve(64);
}

// A write stream that goes out of scope still writes its file here, with the result lost. Call
// Abandon first when the content must not reach the disk.
MetaStream::~MetaStream()
{
    Close();
}

bool MetaStream::Open(const String& name, int mode, int startOffset)
{
    mVersionList.clear();
    mbSymbolVersionAdded = false;
    mMode = mode;
    mFileName = LastComponent(name);

    // Reading uses the last component of the name alone; the root finds the file, and any folder
    // in the name is ignored.
    if (mode == eMetaStream_Read) {
        FileInterface* file =
            FileSysBase::GetRoot() ? FileSysBase::GetRoot()->OpenFile(mFileName, FileInterface::eModeRead, 1) : nullptr;
        if (!file) {
            ConsolePrintf(1, nullptr, "%s: Unable to open \"%s\".\n", "MetaStream::Open", mFileName.c_str());
            return false;
        }
        mpFile = file;
        mbFileFromRoot = true;
        mPath = FileSysBase::GetRoot()->GetCurrentDirectoryPath() + mFileName;
        if (startOffset > 0)
            mpFile->Seek(startOffset, 0);
        return ReadHeader();
    }

    FileSysBase* root = FileSysBase::GetRoot();
    if (!root) {
        ConsolePrintf(0, "FileSystem", "%s: Unable to open for writing \"%s\".\n", "MetaStream::Open",
                      mFileName.c_str());
        return false;
    }
    // From here the root's current directory is moved to the target folder, and it is not put back
    // afterwards; Close moves it again.
    const String directory = DirectoryPart(name);
    if (!root->SetCurrentDirectoryByPath(directory)) {
        ConsolePrintf(0, nullptr, "Can't write to \"%s\", writing to \"%s\" instead.\n", SystemPath(directory).c_str(),
                      SystemPath(root->GetLocationPath(FileSysBase::eGameDataLocation)).c_str());
        root->SetCurrentLocation(FileSysBase::eGameDataLocation);
    }
    mPath = root->GetCurrentDirectoryPath() + mFileName;
    mbEncrypted = true;
    mBlockSize = 256;
    mCipherPeriod = 8;
    mPlainPeriod = 24;
    mFormat = 3;
    if (!IsQualified(name)) {
        ConsolePrintf(0, nullptr,
                      "MetaStreams open for write should have a qualified path name! Saving to home directory.\n");
        root->SetCurrentLocation(FileSysBase::eGameDataLocation);
    }
    String pathDirectory = DirectoryPart(mPath);
    std::replace(pathDirectory.begin(), pathDirectory.end(), '/', '\\');
    if (!root->SetCurrentDirectoryByPath(pathDirectory)) {
        ConsolePrintf(0, nullptr, "%s: Unable to find directory \"%s\"\n", "MetaStream::Open",
                      SystemPath(pathDirectory).c_str());
        root->SetCurrentLocation(FileSysBase::eGameDataLocation);
    }
    // Close looks the folder up again by this path instead of holding a directory pointer while
    // the payload is being gathered.
    mDirectoryPath = root->GetCurrentDirectoryPath();
    // The payload collects in memory because the version list, which precedes it in the file,
    // grows while objects serialize. The target is not touched before Close.
    mpFile = new FileMemory;
    mFlags |= eMetaStream_VersionsCurrent;
    return true;
}

bool MetaStream::Open(FileInterface* file, int mode)
{
    mVersionList.clear();
    mbSymbolVersionAdded = false;
    mMode = mode;
    if (!file)
        return false;
    // Marks the file as the caller's: DropFile compares against this pointer and will not delete
    // the file.
    mpTargetFile = file;
    mPath = file->GetName();
    mFileName = LastComponent(mPath);
    if (mode == eMetaStream_Read) {
        mpFile = file;
        return ReadHeader();
    }
    mbEncrypted = true;
    mBlockSize = 256;
    mCipherPeriod = 8;
    mPlainPeriod = 24;
    mFormat = 3;
    mpFile = new FileMemory;
    mFlags |= eMetaStream_VersionsCurrent;
    return true;
}

// With mpFile equal to mpTargetFile, Close takes its early exit and DropFile only lets go of the
// pointer. Encryption stays off, so bytes move directly between the caller and the file.
void MetaStream::OpenPayload(FileInterface* file, int mode)
{
    mVersionList.clear();
    mbSymbolVersionAdded = false;
    mMode = mode;
    mpFile = file;
    mpTargetFile = file;
    mPath = file ? file->GetName() : String();
    mFileName = LastComponent(mPath);
    mFormat = 3;
    mFlags |= eMetaStream_VersionsCurrent;
}

// Must run right after the magic in both directions: reader and writer count blocks from there,
// and a counter that is off by one would pick the wrong transform for the blocks that follow.
void MetaStream::ResetCipher()
{
    mBlowfish.Initialize();
    std::memset(mBlockBuffer, 0, sizeof(mBlockBuffer));
    mBlockCounter = 0;
    mBlockOffset = 0;
    mBlockFill = 0;
}

bool MetaStream::ReadHeader()
{
    uint32_t magic = 0;
    const MagicInfo* info = nullptr;
    // Read directly from the file, since the magic lies outside the blocks and decides how they
    // are decoded.
    if (mpFile->Read(&magic, 4) == 4)
        info = FindMagic(magic);
    if (!info) {
        ConsolePrintf(0, "FileSystem", "%s: \"%s\" is not a meta stream file.\n", "MetaStream::Open",
                      SystemPath(mPath).c_str());
        DropFile();
        SetFailed();
        return false;
    }
    mFormat = info->mFormat;
    if (info->mbEncrypted) {
        mBlockSize = info->mBlockSize;
        mCipherPeriod = info->mCipherPeriod;
        mPlainPeriod = info->mPlainPeriod;
        mbEncrypted = true;
        ResetCipher();
    }

    uint32_t count = 0;
    // Bounded before the list reserves memory: first by the fixed limit, then by the bytes
    // present. In format 3, a count of 1000 needs at least 12000 further bytes.
    if (ReadRaw(&count, 4) != 4 || count > kMaxVersionEntries) {
        SetFailed();
        return false;
    }
    // Each entry takes at least 8 bytes on the wire (12 in the current format).
    const int64_t minimum = mFormat == 3 ? 12 : 8;
    // The current format stores an 8-byte symbol and a 4-byte fingerprint per entry. Older ones
    // store a 4-byte name length, the name and the fingerprint, hence 8 bytes even for an empty
    // name.
    if (int64_t(count) * minimum > GetBytesRemaining()) {
        SetFailed();
        return false;
    }
    mVersionList.reserve(count);
    bool allCurrent = true;
    for (uint32_t i = 0; i < count; ++i) {
        MetaVersionEntry entry;
        if (!ReadTypeEntry(entry)) {
            SetFailed();
            mFlags &= ~eMetaStream_VersionsCurrent;
            return false;
        }
        // A stale or unknown type does not fail the open. It only clears the flag for the stream
        // as a whole, and the entry stays in the list for GetVersionInfo.
        if (!IsCurrent(entry))
            allCurrent = false;
        mVersionList.push_back(entry);
    }
    if (allCurrent)
        mFlags |= eMetaStream_VersionsCurrent;
    else
        mFlags &= ~eMetaStream_VersionsCurrent;
    return true;
}

// Format 3 stores the type's symbol itself. Older formats store a name, tried first as written,
// then cleaned, then renamed from its old form. A type still unknown keeps the symbol of the last
// spelling tried and is not an error; only a short read returns false.
bool MetaStream::ReadTypeEntry(MetaVersionEntry& entry)
{
    if (mFormat == 3) {
        uint64_t symbol = 0;
        if (ReadRaw(&symbol, 8) != 8)
            return false;
        entry.mTypeSymbol.mCrc64 = symbol;
    } else {
        String name;
        SerializeString(name);
        // SerializeString returns nothing, so the failure flag is the only sign of a short or
        // overlong name.
        if (HasFailed())
            return false;
        MetaClassDescription* type = MetaClassDescription::FindBySymbol(Symbol(name));
        String tried = name;
        if (!type) {
            tried = MetaClassDescription::CleanTypeName(name);
            type = MetaClassDescription::FindBySymbol(Symbol(tried));
        }
        if (!type) {
            tried = RenameOldTypeName(tried);
            type = MetaClassDescription::FindBySymbol(Symbol(tried));
        }
        if (type) {
            entry.mTypeSymbol = type->mTypeSymbol;
        } else {
            entry.mTypeSymbol = Symbol(tried);
            ConsolePrintf(2, nullptr, "Warning! Didn't find meta class desription for \"%s\"\n", tried.c_str());
        }
    }
    return ReadRaw(&entry.mVersionCrc, 4) == 4;
}

// Three kinds of ownership meet here: the caller's file is only forgotten, a file opened through
// the root goes back to the root, and a memory payload is deleted.
void MetaStream::DropFile()
{
    if (mpFile && mpFile != mpTargetFile) {
        if (mbFileFromRoot && FileSysBase::GetRoot())
            FileSysBase::GetRoot()->CloseFile(mpFile);
        else
            delete mpFile;
    }
    mpFile = nullptr;
    mbFileFromRoot = false;
}

bool MetaStream::Close()
{
    // Also the path of a second Close, or of the destructor after Close or Abandon: nothing is
    // left to do and the answer is true.
    if (!mpFile)
        return true;
    if (mMode != eMetaStream_Write || mpFile == mpTargetFile) {
        DropFile();
        return true;
    }

    FileInterface* memory = mpFile;
    // The write position marks the end of the payload, so a caller that seeks back must return to
    // the end before closing. EndBlock does so after patching a size.
    const int size = memory->GetPosition();
    memory->Seek(0, 0);
    // Tested before the target is opened, so a missing key leaves the existing file alone.
    if (mbEncrypted && !mBlowfish.Initialize()) {
        // Blocks enciphered without the key could never be read again.
        ConsolePrintf(0, "FileSystem", "%s: Unable to write \"%s\": no cipher key.\n", "MetaStream::Close",
                      mFileName.c_str());
        DropFile();
        return false;
    }

    FileInterface* target = mpTargetFile;
    FileSys_Directory* directory = nullptr;
    if (!target) {
        directory = FileSysBase::GetRoot() ? FileSysBase::GetRoot()->FindDirectoryByPath(mDirectoryPath) : nullptr;
        if (!directory || directory->IsDisabled()) {
            DropFile();
            return false;
        }
        FileSysBase::GetRoot()->SetCurrentDirectory(directory);
        // A replacing write: the bytes go to a temporary file beside the target
        // that is flushed, read back and renamed over it when the file closes.
        target = directory->OpenFile(mFileName, FileInterface::eModeWrite);
        if (!target) {
            ConsolePrintf(0, "FileSystem", "%s: Unable to open for writing \"%s\".\n", "MetaStream::Close",
                          mFileName.c_str());
            DropFile();
            return false;
        }
        target->SetDirectory(directory);
    }

    // WriteRaw writes to mpFile, so the target takes its place while `memory` keeps hold of the
    // payload.
    mpFile = target;
    bool ok = true;
    const uint32_t magic = mbEncrypted ? eMagic_MSV3 : eMagic_ERTM;
    ok &= target->Write(&magic, 4) == 4;
    // Switched on only after the magic has gone out plain. With two version entries, the count and
    // list take 4 + 2 * 12 = 28 bytes, and the payload starts at byte 28 of the first block.
    if (mbEncrypted) {
        ResetCipher();
        mbTransformOn = true;
    }
    const uint32_t count = uint32_t(mVersionList.size());
    ok &= WriteRaw(&count, 4) == 4;
    for (const MetaVersionEntry& entry : mVersionList) {
        ok &= WriteRaw(&entry.mTypeSymbol.mCrc64, 8) == 8;
        ok &= WriteRaw(&entry.mVersionCrc, 4) == 4;
    }
    if (mbEncrypted) {
        // Through a small block: the payload may be megabytes.
        uint8_t chunk[16384];
        for (int done = 0; ok && done < size;) {
            const int want = std::min(size - done, int(sizeof(chunk)));
            ok = memory->Read(chunk, want) == want && WriteRaw(chunk, want) == want;
            done += want;
        }
    } else if (size > 0) {
        ok &= memory->CopyTo(target) == size;
    }
    mbTransformOn = false;
    // The incomplete last block is stored as it is, neither enciphered nor inverted, and FillBlock
    // likewise transforms full blocks only. Of 600 bytes in 256-byte blocks, two blocks are
    // transformed and the last 88 bytes stay plain.
    if (mBlockOffset > 0)
        ok &= target->Write(mBlockBuffer, mBlockOffset) == mBlockOffset;
    mBlockOffset = 0;
    mpFile = nullptr;

    // Only a named file is checked and committed; a caller's file has already received its bytes
    // and stays open. The check refers to the payload by reference, so `memory` may be deleted
    // only after CloseFile.
    if (!mpTargetFile) {
        target->SetCommitCheck([&](FileInterface& written) { return ReadsBackAsWritten(written, *memory, size); });
        // A write that already failed is dropped: closing it would not commit.
        const bool committed = ok ? directory->CloseFile(target) : (delete target, false);
        if (!ok || !committed)
            ConsolePrintf(0, "FileSystem", "%s: Unable to write \"%s\".\n", "MetaStream::Close", mFileName.c_str());
        ok = ok && committed;
    }
    delete memory;
    return ok;
}

// Deletes the memory payload and clears mpFile, so the destructor's Close finds nothing to write.
// Streams working directly on a caller's file merely let go of it.
void MetaStream::Abandon()
{
    if (mMode == eMetaStream_Write && mpFile && mpFile != mpTargetFile) {
        delete mpFile;
        mpFile = nullptr;
        mbFileFromRoot = false;
        return;
    }
    DropFile();
}

// Picks the treatment from the block's number, with the cipher period taking precedence. For
// periods 64 and 100, blocks 0, 64 and 128 are enciphered, 100 and 200 stay plain and the others
// are inverted. For 8 and 24, every multiple of 24 is also one of 8, so no full block stays plain.
void MetaStream::TransformBlock(uint8_t* block, bool reading)
{
    if (mBlockCounter % mCipherPeriod == 0) {
        if (reading)
            mBlowfish.DecryptBuffer(block, uint32_t(mBlockSize));
        else
            mBlowfish.EncryptBuffer(block, uint32_t(mBlockSize));
    } else if (mBlockCounter % mPlainPeriod != 0) {
        for (int i = 0; i < mBlockSize; ++i)
            block[i] = uint8_t(~block[i]);
    }
}

bool MetaStream::FillBlock()
{
    // Noted before the read moves the file on; Tell adds the offset within the block to it.
    mBlockFilePosition = mpFile->GetPosition();
    const int got = mpFile->Read(mBlockBuffer, mBlockSize);
    mBlockOffset = 0;
    if (got <= 0) {
        mBlockFill = 0;
        return false;
    }
    if (got == mBlockSize)
        TransformBlock(mBlockBuffer, true);
    ++mBlockCounter;
    mBlockFill = got;
    return true;
}

// Returns the bytes actually moved, fewer at the end of the file, and leaves the failure flag
// alone; ReadData, DiscardBytes and the header code decide what a short read means.
int MetaStream::ReadRaw(void* buffer, int n)
{
    if (!mpFile || n <= 0)
        return 0;
    if (!mbEncrypted)
        return std::max(mpFile->Read(buffer, n), 0);
    auto* out = static_cast<uint8_t*>(buffer);
    int done = 0;
    while (done < n) {
        // The next block is fetched only once the current one is used up, so a single read may
        // span several blocks.
        if (mBlockOffset >= mBlockFill && !FillBlock())
            break;
        const int take = std::min(n - done, mBlockFill - mBlockOffset);
        std::memcpy(out + done, mBlockBuffer + mBlockOffset, size_t(take));
        mBlockOffset += take;
        done += take;
    }
    return done;
}

int MetaStream::WriteRaw(const void* buffer, int n)
{
    if (!mpFile || n <= 0)
        return 0;
    // Until Close turns the transform on, bytes go into the memory payload unchanged, although
    // mbEncrypted is already set. This is what lets EndBlock go back and patch a size.
    if (!mbTransformOn)
        return std::max(mpFile->Write(buffer, n), 0);
    const auto* in = static_cast<const uint8_t*>(buffer);
    int done = 0;
    while (done < n) {
        const int take = std::min(n - done, mBlockSize - mBlockOffset);
        std::memcpy(mBlockBuffer + mBlockOffset, in + done, size_t(take));
        mBlockOffset += take;
        done += take;
        if (mBlockOffset == mBlockSize) {
            mBlockFilePosition = mpFile->GetPosition();
            TransformBlock(mBlockBuffer, false);
            // Success is a result equal to n. This one is always smaller and may be negative: with
            // 250 bytes waiting from earlier calls and 6 new ones, it is 6 - 256 = -250.
            if (mpFile->Write(mBlockBuffer, mBlockSize) != mBlockSize)
                return done - mBlockSize;
            ++mBlockCounter;
            mBlockOffset = 0;
        }
    }
    return n;
}

int MetaStream::ReadData(void* buffer, int n)
{
    if (n <= 0 || !buffer)
        return 0;
    if (mMode != eMetaStream_Read)
        return 0;
    const int got = ReadRaw(buffer, n);
    // Past the end: no meaningful bytes follow, never garbage handed on as success.
    if (got < n)
        SetFailed();
    return got;
}

int MetaStream::WriteData(const void* buffer, int n)
{
    if (n <= 0 || !buffer || mMode != eMetaStream_Write)
        return 0;
    WriteRaw(buffer, n);
    return n;
}

int64_t MetaStream::GetBytesLeftInBlock()
{
    const int64_t remaining = GetBytesRemaining();
    if (mBlockStack.empty() || mMode != eMetaStream_Read)
        return remaining;
    // The stack holds block ends while reading. A block ending at 500 with the stream at 420
    // leaves 80 bytes; a reader already past the end gets 0.
    return std::clamp<int64_t>(int64_t(mBlockStack.back()) - Tell(), 0, remaining);
}

int64_t MetaStream::GetBytesRemaining()
{
    if (!mpFile || mMode != eMetaStream_Read)
        return 0;
    const int64_t fileLeft = std::max<int64_t>(int64_t(mpFile->GetSize()) - mpFile->GetPosition(), 0);
    if (!mbEncrypted)
        return fileLeft;
    // The file position runs ahead of the reader by what is still buffered. In a 1000-byte file
    // with 256-byte blocks, the first fill leaves the file at 260. After 28 bytes are used, 740 +
    // 228 = 968 remain.
    return fileLeft + (mBlockFill - mBlockOffset);
}

void MetaStream::SerializeBool(bool& value)
{
    if (IsWriting()) {
        const char c = value ? '1' : '0';
        WriteData(&c, 1);
        return;
    }
    unsigned char c = 0;
    if (ReadData(&c, 1) != 1)
        return;
    if (c == '0' || c == '1') {
        value = c == '1';
        return;
    }
    // The first byte already belongs to the four-byte form, so three more complete it: 01 00 00 00
    // uses four bytes and gives true, whereas the character '1' uses one.
    unsigned char rest[3] = {};
    if (ReadData(rest, 3) != 3)
        return;
    value = c != 0 || rest[0] != 0 || rest[1] != 0 || rest[2] != 0;
}

void MetaStream::SerializeString(String& text)
{
    if (IsWriting()) {
        const uint32_t length = uint32_t(text.size());
        WriteData(&length, 4);
        if (length)
            WriteData(text.data(), int(length));
        return;
    }
    uint32_t length = 0;
    if (ReadData(&length, 4) != 4 || length == 0)
        return;
    // The length is the file's word: it must fit in what is left before any
    // byte is allocated for it.
    if (int64_t(length) > GetBytesRemaining()) {
        // A payload stream in memory has no file to name; its caller reports.
        if (!mPath.empty())
            ConsolePrintf(0, "FileSystem", "%s: string length %u runs past the end of \"%s\".\n", "MetaStream", length,
                          SystemPath(mPath).c_str());
        SetFailed();
        return;
    }
    // Read into a local string first, so a short read leaves the caller's text unchanged. The
    // stored length is consumed in full even when the text is then cut at its first zero byte,
    // which keeps the stream in step.
    String bytes;
    bytes.resize(length);
    if (ReadData(bytes.data(), int(length)) != int(length))
        return;
    const size_t zero = bytes.find('\0');
    if (zero != String::npos)
        bytes.resize(zero);
    text = bytes;
}

void MetaStream::SerializeSymbol(Symbol& symbol)
{
    if (IsWriting()) {
        // The flag spares a search of the version list for each symbol written; both Open forms
        // and OpenPayload reset it along with the list.
        if (!mbSymbolVersionAdded) {
            AddVersionInfo(MetaClassDescription::GetSerializedVersionInfo(GetMetaClassDescription<Symbol>()));
            mbSymbolVersionAdded = true;
        }
        // The value and the empty debug text's length in one write.
        uint8_t bytes[12] = {};
        std::memcpy(bytes, &symbol.mCrc64, 8);
        WriteData(bytes, sizeof(bytes));
        return;
    }
    uint64_t value = 0;
    if (ReadData(&value, sizeof(value)) == int(sizeof(value)))
        symbol.mCrc64 = value;
    // The text is thrown away but has to be consumed, or its length and characters would be taken
    // for the next value.
    if (HasDebugStrings()) {
        String text;
        SerializeString(text);
    }
}

// Goes through the virtual SerializeString, so a derived stream's own form applies here too. The
// copy starts with the current text, which therefore survives a failed read.
void MetaStream::SerializeStdString(std::string& text)
{
    String value(text.c_str(), text.size());
    SerializeString(value);
    if (IsReading())
        text.assign(value.data(), value.size());
}

// The stack entry means the block's start when writing and its end when reading. A block at 100
// with 20 bytes of content is written with size 24, counting the size word, so the reader records
// 100 + 24 = 124.
void MetaStream::BeginBlock()
{
    const int start = Tell();
    if (IsWriting()) {
        const uint32_t placeholder = uint32_t(start);
        WriteData(&placeholder, 4);
        mBlockStack.push_back(start);
        return;
    }
    uint32_t size = 0;
    int64_t end = start;
    if (ReadData(&size, 4) == 4) {
        end = int64_t(start) + size;
        // A block must hold its own size word and lie within the file.
        if (size < 4 || end > int64_t(start) + 4 + GetBytesRemaining()) {
            ConsolePrintf(0, "FileSystem", "%s: bad block size %u in \"%s\".\n", "MetaStream", size,
                          SystemPath(mPath).c_str());
            SetFailed();
            // A bad size is cut to the end of the file. An entry is pushed even after a failure,
            // so the caller's EndBlock still finds its own block and not the enclosing one.
            end = int64_t(start) + 4 + GetBytesRemaining();
        }
    }
    mBlockStack.push_back(int32_t(end));
}

// Moves forward by reading, as enciphered blocks have to be decoded in order. Running out of bytes
// fails the stream.
void MetaStream::DiscardBytes(int64_t count)
{
    uint8_t sink[256];
    while (count > 0) {
        const int take = int(std::min<int64_t>(count, sizeof(sink)));
        if (ReadRaw(sink, take) != take) {
            SetFailed();
            return;
        }
        count -= take;
    }
}

void MetaStream::EndBlock()
{
    if (mBlockStack.empty())
        return;
    const int32_t recorded = mBlockStack.back();
    // Popped before the file is checked, so nesting stays balanced even when the stream has no
    // file left.
    mBlockStack.pop_back();
    if (!mpFile)
        return;
    if (IsWriting()) {
        const int position = mpFile->GetPosition();
        // The position now stands at the end of the content, so the difference includes the size
        // word. It replaces the placeholder that BeginBlock wrote.
        const uint32_t size = uint32_t(position - recorded);
        mpFile->Seek(recorded, 0);
        mpFile->Write(&size, 4);
        mpFile->Seek(position, 0);
        return;
    }
    const int position = Tell();
    if (position == recorded)
        return;
    if (position > recorded) {
        // The reader took more than the block held.
        SetFailed();
        return;
    }
    // Reached when the reader took less than the block holds; the rest is skipped so that the next
    // value starts where the writer put it.
    if (!mbEncrypted)
        mpFile->Seek(recorded, 0);
    else
        DiscardBytes(int64_t(recorded) - position);
}

// When reading, moves to the end of the innermost block but leaves it on the stack, so the
// matching EndBlock is still due.
void MetaStream::SkipToEndOfBlock()
{
    if (mBlockStack.empty() || !mpFile)
        return;
    const int32_t recorded = mBlockStack.back();
    if (IsWriting() || !mbEncrypted) {
        mpFile->Seek(recorded, 0);
        return;
    }
    const int position = Tell();
    if (position < recorded)
        DiscardBytes(int64_t(recorded) - position);
}

int MetaStream::Tell()
{
    if (!mpFile)
        return 0;
    // The file itself already stands behind the buffered block. With a block read from 260 and 10
    // bytes of it used, this gives 270 while the file is at 516. A write stream reports its
    // position in the payload, without the header.
    if (mMode != eMetaStream_Write && mbEncrypted && mBlockFill > 0)
        return mBlockFilePosition + mBlockOffset;
    return mpFile->GetPosition();
}

int MetaStream::Seek(int offset, int origin)
{
    if (!mpFile)
        return 0;
    // Moving the file alone would leave the buffer and block counter behind, so an enciphered read
    // stream stays where it is and returns 0.
    if (mMode != eMetaStream_Write && mbEncrypted)
        return 0;
    return mpFile->Seek(offset, origin);
}

// Each type is listed once, in order of first use; a later call for the same symbol keeps the
// first fingerprint. Null is ignored.
void MetaStream::AddVersionInfo(SerializedVersionInfo* info)
{
    if (!info)
        return;
    for (const MetaVersionEntry& entry : mVersionList)
        if (entry.mTypeSymbol == info->mTypeSymbol)
            return;
    mVersionList.push_back(MetaVersionEntry{info->mTypeSymbol, info->mVersionCrc});
}

// The pointer leads into the version list, so adding an entry or reopening the stream can
// invalidate it. Null means the type is not listed.
MetaVersionEntry* MetaStream::GetVersionInfo(MetaClassDescription* type)
{
    if (!type)
        return nullptr;
    for (MetaVersionEntry& entry : mVersionList)
        if (entry.mTypeSymbol == type->mTypeSymbol)
            return &entry;
    return nullptr;
}

// The file object decides, not the stream's format number; without a file the answer is yes, as in
// HasMemberBlocks.
bool MetaStream::HasDebugStrings() const
{
    return !mpFile || mpFile->HasDebugStrings();
}

bool MetaStream::HasMemberBlocks() const
{
    return !mpFile || mpFile->HasMemberBlocks();
}

bool MetaStream::WriteObjectFile(const String& path, void* object, MetaClassDescription* type)
{
    // A file goes to a mounted folder or nowhere. A path outside the mounts
    // may come from a script (through a resource's name): it is neither
    // written where it points nor, in its place, into the game's data.
    FileSysBase* root = FileSysBase::GetRoot();
    if (root && IsQualified(path) && !root->FindDirectoryByPath(DirectoryPart(path))) {
        ConsolePrintf(0, "FileSystem", "%s: Can't write to \"%s\": the folder is not mounted.\n",
                      "MetaStream::WriteObjectFile", SystemPath(path).c_str());
        return false;
    }
    MetaStream stream;
    if (!object || !type || !stream.Open(path, eMetaStream_Write, 0))
        return false;
    // Has to be set before Close, which performs the read-back.
    stream.SetReadBackType(type);
    // Not written at all unless every part serialized: a set that refuses or
    // fails leaves its file as it was.
    if (PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream) !=
        eMetaOp_Succeed) {
        ConsolePrintf(0, "FileSystem", "%s: \"%s\" could not be serialized; the old file is kept.\n",
                      "MetaStream::Close", stream.GetFileName().c_str());
        // Without this, the destructor would close the stream and write the partly serialized
        // object over the old file.
        stream.Abandon();
        return false;
    }
    return stream.Close();
}
