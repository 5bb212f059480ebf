#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/codec/Blowfish.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

class FileInterface;
class MetaClassDescription;
struct SerializedVersionInfo;

// One entry of a stream's version list.
struct MetaVersionEntry {
    Symbol mTypeSymbol;
    uint32_t mVersionCrc = 0;
};

// The container of every resource and saved object: a magic, the list of the
// types that occur with their layout fingerprints, then the payload, block by
// block enciphered or inverted. Serializers move their bytes through it.
class MetaStream {
public:
    enum Mode : int { eMetaStream_Read = 0, eMetaStream_Write = 1 };
    enum Flags : uint32_t {
        eMetaStream_Failed = 0x2,          // bad header, failed version check or bad data
        eMetaStream_VersionsCurrent = 0x8, // every listed type matches the running program
    };
    // Magic values as read little-endian from the first four bytes.
    enum Magic : uint32_t {
        eMagic_NIBM = 0x4D42494E,
        eMagic_SEBM = 0x4D424553,
        eMagic_MBIN2a = 0x64AFDEFB,
        eMagic_MBIN2b = 0xEB794091,
        eMagic_MBIN2c = 0xFB4A1764,
        eMagic_ERTM = 0x4D545245,
        eMagic_MSV3 = 0x64AFDEAA,
    };
    static constexpr uint32_t kMaxVersionEntries = 1000;
    // Whether a file starting with this magic needs the cipher key to be read.
    static bool IsEncipheredMagic(uint32_t magic);
    static constexpr int kMaxBlockSize = 256;

    MetaStream();
    virtual ~MetaStream();
    MetaStream(const MetaStream&) = delete;
    MetaStream& operator=(const MetaStream&) = delete;

    // Named open through the file-system root; a positive start offset makes a
    // read begin at that byte of the file.
    bool Open(const String& name, int mode, int startOffset = 0);
    // Over a file the caller owns and keeps: reads from its position, or
    // writes into it at Close.
    bool Open(FileInterface* file, int mode);
    // Ends the stream; a write stream builds its file now. A named write replaces
    // its file: the new file is read back through the reader (and, with a read-back
    // type, through that type's Serialize) and compared with what was meant before
    // it takes the old one's place. True when closed (and written).
    bool Close();
    // Ends a write stream without writing anything (a read stream just closes).
    void Abandon();
    // The type of the one object a named write stream holds, for Close's read-back.
    void SetReadBackType(MetaClassDescription* type) { mpReadBackType = type; }

    // Writes object as the meta stream file at path (a replacing write, read back
    // through the type's Serialize before it takes the old file's place). False,
    // with the old file kept, when the object does not serialize or anything on
    // the way fails. This is how preferences, settings and saves are written.
    static bool WriteObjectFile(const String& path, void* object, MetaClassDescription* type);

    bool IsReading() const { return mMode == eMetaStream_Read; }
    bool IsWriting() const { return mMode == eMetaStream_Write; }
    void SetFailed() { mFlags |= eMetaStream_Failed; }
    bool HasFailed() const { return (mFlags & eMetaStream_Failed) != 0; }

    // Raw transfer; the bytes moved. n = 0 moves nothing. A read that cannot be
    // served whole fails the stream.
    virtual int ReadData(void* buffer, int n);
    virtual int WriteData(const void* buffer, int n);
    // Moves n bytes in the stream's direction (fixed-size values have one code path).
    int Serialize(void* buffer, int n) { return IsWriting() ? WriteData(buffer, n) : ReadData(buffer, n); }

    // u32 length, then the bytes without terminator, in the stream's direction.
    // A length that the remaining bytes cannot hold fails the stream and reads nothing.
    virtual void SerializeString(String& text);
    void SerializeStdString(std::string& text);
    // A Symbol as its type's Serialize moves it: the 8-byte value, low half
    // first, then the debug text (written empty; read and dropped when the
    // file carries debug texts). Writing records Symbol's version entry.
    void SerializeSymbol(Symbol& symbol);
    // A bool as stored: the character '0' or '1'. Read, any other first byte
    // starts the older four-byte form, true when not 0. A short read keeps
    // the value (the stream records the failure).
    void SerializeBool(bool& value);

    // Size blocks: u32 byte count (its own 4 bytes included), then the content.
    void BeginBlock();
    void EndBlock();
    void SkipToEndOfBlock();

    int Tell();
    int Seek(int offset, int origin);

    // Records the type's Symbol and fingerprint in the header of a write stream.
    virtual void AddVersionInfo(SerializedVersionInfo* info);
    MetaVersionEntry* GetVersionInfo(MetaClassDescription* type);
    const std::vector<MetaVersionEntry>& GetVersionList() const { return mVersionList; }

    // Whether the stream's file carries the debug texts written after Symbols.
    virtual bool HasDebugStrings() const;
    // Whether members are framed in size blocks in this stream's file.
    bool HasMemberBlocks() const;

    FileInterface* GetFile() const { return mpFile; }
    const String& GetPath() const { return mPath; }
    const String& GetFileName() const { return mFileName; }
    bool IsEncrypted() const { return mbEncrypted; }
    int GetBlockSize() const { return mBlockSize; }
    int GetFormat() const { return mFormat; }

    // Bytes a read stream can still hand out (0 for a write stream).
    int64_t GetBytesRemaining();
    // Of those, the bytes left in the innermost open size block (all of them
    // when no block is open), so a reader can bound a count before using it.
    int64_t GetBytesLeftInBlock();

    int mMode = eMetaStream_Read;
    uint32_t mFlags = 0;

protected:
    // The payload alone over a file the caller keeps: no header, no blocks,
    // nothing written at Close.
    void OpenPayload(FileInterface* file, int mode);

private:
    bool ReadHeader();
    bool ReadTypeEntry(MetaVersionEntry& entry);
    void ResetCipher();
    void TransformBlock(uint8_t* block, bool reading);
    bool FillBlock();
    int ReadRaw(void* buffer, int n);
    int WriteRaw(const void* buffer, int n);
    void DiscardBytes(int64_t count);
    void DropFile();
    bool ReadsBackAsWritten(FileInterface& written, FileInterface& payload, int payloadSize) const;

    FileInterface* mpFile = nullptr;
    FileInterface* mpTargetFile = nullptr;
    String mPath;
    String mFileName;
    std::vector<int32_t> mBlockStack;
    std::vector<MetaVersionEntry> mVersionList;
    String mDirectoryPath;
    MetaClassDescription* mpReadBackType = nullptr;
    bool mbSymbolVersionAdded = false;
    bool mbEncrypted = false;
    bool mbTransformOn = false;  // writes go through the blocks (only inside Close)
    bool mbFileFromRoot = false; // opened through the file-system root
    int mFormat = 0;
    Blowfish mBlowfish;
    uint8_t mBlockBuffer[kMaxBlockSize] = {};
    int mBlockSize = 64;
    int mCipherPeriod = 64;
    int mPlainPeriod = 100;
    int mBlockFilePosition = 0;
    int mBlockCounter = 0;
    int mBlockOffset = 0;
    int mBlockFill = 0; // valid bytes in the buffer (reading)
};
