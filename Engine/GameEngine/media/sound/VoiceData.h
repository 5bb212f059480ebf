#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "containers/DArray.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "resource/Ptr.h"

class FileInterface;
class HandleObjectInfo;
class MetaStream;

// The Speex state one reader of a voice decodes with: a bit reader, a
// decoder, and the packet it decoded last (so that only a jump resets it).
// The counts are for tests and benchmarks.
struct VoiceDecoder {
    VoiceDecoder();
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;
    VoiceDecoder& operator=(const VoiceDecoder&) = delete;

    void* mpBits = nullptr; // SpeexBits
    void* mpState = nullptr;
    int mLastIndex = -1;
    int mDecodeCount = 0;
    int mResetCount = 0;
};

// A spoken line: the header of a "vox" file, followed in the file by its
// Speex packets (16-bit mono once decoded). Packets are read from the file
// and decoded when their samples are asked for; some are enciphered with the
// archive cipher. Every operation runs under the voice-data lock.
class VoiceData {
public:
    // The one-packet cache holds this many samples; no frame may be larger.
    static constexpr int kMaxFrameSamples = 1024;
    // Every 64th packet is enciphered (its whole 8-byte blocks).
    static constexpr int kCipherPeriod = 64;

    VoiceData() = default;
    VoiceData(const VoiceData& other);
    VoiceData& operator=(const VoiceData&) = delete;
    ~VoiceData();

    // Reads the header of the "vox" file `name` and checks it against itself
    // and the file; null for anything that
    // is not a whole, sane voice, with the fault in `error`.
    static std::unique_ptr<VoiceData> Load(const String& name, const char** error);
    // The same over a file the caller keeps open while the voice lives.
    static std::unique_ptr<VoiceData> LoadFrom(FileInterface* file, const char** error);

    // Bytes of the 16-bit PCM the voice decodes to: rate x length x 2.
    uint32_t GetPcmSize() const;
    int GetPacketCount() const { return mPacketPositions.GetSize(); }

    // A Speex decoder for this voice's mode and rate; false (with a line)
    // when Speex has none or its frame would not fit the cache.
    bool InitDecoder(VoiceDecoder* decoder);
    // Decodes packet `index` into `samples` (mPacketSamples of them); the
    // bytes written. A packet that cannot be read or decoded leaves silence.
    int DecodePacket(VoiceDecoder* decoder, int index, int16_t* samples);
    // Fills `size` bytes of the PCM stream from byte `start`: whole packets
    // decode straight into the buffer, the partial ones at the edges through
    // the one-packet cache; past the last packet is silence.
    void ReadSamples(VoiceDecoder* decoder, uint32_t start, void* buffer, uint32_t size);

    // Tools: enciphers the packets that a read deciphers, in a buffer that
    // saving writes after the header. False when already enciphered or the
    // packets cannot be read.
    bool EncryptPackets();
    // Tools: the packets to write after the header (mAllPacketsSize bytes).
    void SetPacketBuffer(std::vector<uint8_t> packets) { mPacketBuffer = std::move(packets); }
    const std::vector<uint8_t>& GetPacketBuffer() const { return mPacketBuffer; }
    // Writes the header and the packet buffer as the "vox" file at the
    // engine path `name`, in place of any file there.
    bool WriteFile(const String& name);
    // Writes the header again (through a meta stream) followed by the packet
    // data, replacing the file it was read from.
    bool RewriteFile();

    const String& GetName() const { return mName; }
    // Tools: the name lines about the voice give.
    void SetName(const String& name) { mName = name; }
    int GetDataOffset() const { return mDataOffset; }

    static const char* GetMetaTypeName() { return "VoiceData"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    // The members; read, where the packet data starts. The packets are not
    // part of the stream (WriteFile appends them).
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    bool mbEncrypted = false;
    float mLength = 0.0f;
    int32_t mAllPacketsSize = 0;
    int32_t mPacketSamples = 0;
    int32_t mSampleRate = 0;
    int32_t mMode = 0;
    DArray<int> mPacketPositions;

    Ptr<HandleObjectInfo> mpHandleObjectInfo;

private:
    // Packet bytes: [begin, end) of the packet data; false for a bad index.
    bool PacketRange(int index, int* begin, int* end) const;
    // Reads `size` bytes of packet data at `offset`; false on a short read.
    bool ReadPacketBytes(int offset, void* buffer, int size);
    // The faults a loaded header may not have, against the bytes of packet
    // data the file holds; null when it has none.
    const char* FindHeaderFault(int64_t packetBytes) const;
    void CloseFile();
    int DecodeLocked(VoiceDecoder* decoder, int index, int16_t* samples);

    std::vector<uint8_t> mPacketBuffer;
    FileInterface* mpFile = nullptr;
    bool mbOwnsFile = false;
    String mName;
    int mDataOffset = 0;
};
