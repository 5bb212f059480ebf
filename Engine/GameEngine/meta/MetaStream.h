#pragma once

#include <cstdint>

#include "core/String.h"
#include "core/Symbol.h"

struct SerializedVersionInfo;

// One entry of a stream's version list.
struct MetaVersionEntry {
    Symbol mTypeSymbol;
    uint32_t mVersionCrc = 0;
};

// The serializer stream that every Serialize operation receives as userData.
// This is the part of the stream the type operations call; the stream that
// frames, enciphers and stores files implements it.
class MetaStream {
public:
    enum Mode : int { eMetaStream_Read = 0, eMetaStream_Write = 1 };
    enum Flags : uint32_t {
        eMetaStream_Failed = 0x2,           // bad header, failed version check or bad data
        eMetaStream_VersionsCurrent = 0x8,  // every listed type matches the running program
    };

    virtual ~MetaStream() = default;

    bool IsReading() const { return mMode == eMetaStream_Read; }
    bool IsWriting() const { return mMode == eMetaStream_Write; }
    void SetFailed() { mFlags |= eMetaStream_Failed; }
    bool HasFailed() const { return (mFlags & eMetaStream_Failed) != 0; }

    // Raw transfer; the bytes moved. n = 0 moves nothing.
    virtual int ReadData(void* buffer, int n) = 0;
    virtual int WriteData(const void* buffer, int n) = 0;
    // Moves n bytes in the stream's direction (fixed-size values have one code path).
    int Serialize(void* buffer, int n) { return IsWriting() ? WriteData(buffer, n) : ReadData(buffer, n); }

    // u32 length, then the bytes without terminator, in the stream's direction.
    // A length that the remaining bytes cannot hold fails the stream and reads nothing.
    virtual void SerializeString(String& text) = 0;

    // Records the type's Symbol and fingerprint in the header of a write stream.
    virtual void AddVersionInfo(SerializedVersionInfo* info) = 0;

    // Whether the stream's file carries the debug texts written after Symbols.
    virtual bool HasDebugStrings() const = 0;

    int mMode = eMetaStream_Read;
    uint32_t mFlags = 0;
};
