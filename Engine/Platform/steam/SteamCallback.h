#pragma once

#include <cstdint>

// The store API's callback-object protocol: an object registered under a
// callback id receives that callback's parameter block.
class SteamCallbackBase {
public:
    enum Flags : uint8_t { eRegistered = 0x01 };

    SteamCallbackBase() = default;
    SteamCallbackBase(const SteamCallbackBase&) = delete;
    SteamCallbackBase& operator=(const SteamCallbackBase&) = delete;
    virtual ~SteamCallbackBase() = default;

    virtual void Run(void* param) = 0;
    virtual void Run(void* param, bool ioFailure, uint64_t apiCall) = 0;
    virtual int GetCallbackSizeBytes() = 0;

    uint8_t mFlags = 0;
    int32_t mId = 0;
};
