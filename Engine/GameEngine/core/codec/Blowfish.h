#pragma once

#include <cstddef>
#include <cstdint>

// The cipher of archives, meta stream blocks and other stored data: published
// Blowfish for the key schedule and single blocks, with the engine's own buffer
// routines (first two round-key pairs swapped, block halves little-endian).
// Plain data: users embed one and call Initialize before each use.
class Blowfish {
public:
    Blowfish() = default;
    ~Blowfish() = default;

    // Loads the initial tables and keys them with the engine key. Answers false
    // (tables left unkeyed) when no engine key can be had.
    bool Initialize();

    // Published key schedule over the bytes before the first zero byte; an empty
    // key leaves the state as it was.
    void SetKey(const char* key);

    // One published encipherment (round keys P0..P17 in order).
    void EncryptBlock(uint32_t& left, uint32_t& right) const;

    // In place, 8 bytes at a time, no chaining. A length that is not a multiple
    // of 8 leaves the whole buffer untouched.
    void EncryptBuffer(void* data, uint32_t length) const;
    void DecryptBuffer(void* data, uint32_t length) const;

    // Loads the published initial P and S values without keying them.
    void ResetTables();

    const uint32_t* GetRoundKeys() const { return mP; }
    const uint32_t* GetSBox(int box) const { return mS[box]; }

private:
    uint32_t F(uint32_t x) const
    {
        return ((mS[0][x >> 24] + mS[1][(x >> 16) & 0xFF]) ^ mS[2][(x >> 8) & 0xFF]) + mS[3][x & 0xFF];
    }

    uint32_t mP[18];
    uint32_t mS[4][256];
};
