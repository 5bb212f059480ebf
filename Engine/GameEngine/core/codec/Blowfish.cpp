/*
 * Keys the Blowfish tables and runs the cipher over single blocks or whole buffers. Initialize
 * restores the initial tables, fetches the engine key and hands it to SetKey, which replaces the
 * tables by encrypting with them as they change. The buffer routines only read the finished
 * tables. Their round-key order differs from EncryptBlock, so the two give different results for
 * the same block.
 */
#include "core/codec/Blowfish.h"

#include <cstring>

#include "core/codec/EngineKey.h"

namespace {
#include "core/codec/BlowfishTables.inc"

inline uint32_t LoadLE(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void StoreLE(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
} // namespace

// SetKey mixes into whatever the tables hold, so they must be restored first; keying twice without
// this gives a different state.
void Blowfish::ResetTables()
{
    std::memcpy(mP, kInitialP, sizeof(mP));
    std::memcpy(mS[0], kInitialS0, sizeof(mS[0]));
    std::memcpy(mS[1], kInitialS1, sizeof(mS[1]));
    std::memcpy(mS[2], kInitialS2, sizeof(mS[2]));
    std::memcpy(mS[3], kInitialS3, sizeof(mS[3]));
}

bool Blowfish::Initialize()
{
    ResetTables();
    const char* key = EngineKey::Get();
    if (!key)
        return false;
    SetKey(key);
    return true;
}

void Blowfish::SetKey(const char* key)
{
    if (!key)
        return;
    const size_t length = std::strlen(key);
    if (length == 0)
        return;
    const unsigned char* k = reinterpret_cast<const unsigned char*>(key);
    size_t j = 0;
    for (int i = 0; i < 18; ++i) {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            // Key bytes enter high byte first and wrap around. With a 55-byte key, mP[13] takes
            // bytes 52, 53, 54 and then 0.
            word = (word << 8) | k[j];
            j = (j + 1) % length;
        }
        mP[i] ^= word;
    }
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        // l and r carry over from one call to the next, and each result goes into the tables
        // before the next call uses them. The order of these writes therefore defines the keyed
        // state.
        EncryptBlock(l, r);
        mP[i] = l;
        mP[i + 1] = r;
    }
    for (int box = 0; box < 4; ++box) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(l, r);
            mS[box][i] = l;
            mS[box][i + 1] = r;
        }
    }
}

void Blowfish::EncryptBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left ^ mP[0];
    uint32_t r = right;
    for (int i = 1; i <= 15; i += 2) {
        r ^= F(l) ^ mP[i];
        l ^= F(r) ^ mP[i + 1];
    }
    // The last pass has already mixed mP[16] into l, so only mP[17] remains; the halves leave
    // swapped.
    left = r ^ mP[17];
    right = l;
}

// Sixteen rounds unrolled; the key order of the first four rounds is the
// engine's (3, 4, 1, 2), which stored data depends on.
#define VBF_R(a, b, n) a ^= F(b) ^ mP[n]

void Blowfish::EncryptBuffer(void* data, uint32_t length) const
{
    if (length == 0 || (length & 7) != 0)
        return;
    unsigned char* p = static_cast<unsigned char*>(data);
    unsigned char* const end = p + length;
    for (; p != end; p += 8) {
        uint32_t l = LoadLE(p) ^ mP[0];
        uint32_t r = LoadLE(p + 4);
        // Each step changes one half using only the other, which is what lets DecryptBuffer undo
        // it by repeating it. Any change of key order here must be mirrored there.
        VBF_R(r, l, 3);
        VBF_R(l, r, 4);
        VBF_R(r, l, 1);
        VBF_R(l, r, 2);
        VBF_R(r, l, 5);
        VBF_R(l, r, 6);
        VBF_R(r, l, 7);
        VBF_R(l, r, 8);
        VBF_R(r, l, 9);
        VBF_R(l, r, 10);
        VBF_R(r, l, 11);
        VBF_R(l, r, 12);
        VBF_R(r, l, 13);
        VBF_R(l, r, 14);
        VBF_R(r, l, 15);
        VBF_R(l, r, 16);
        StoreLE(p, r ^ mP[17]);
        StoreLE(p + 4, l);
    }
}

void Blowfish::DecryptBuffer(void* data, uint32_t length) const
{
    if (length == 0 || (length & 7) != 0)
        return;
    unsigned char* p = static_cast<unsigned char*>(data);
    unsigned char* const end = p + length;
    for (; p != end; p += 8) {
        uint32_t l = LoadLE(p) ^ mP[17];
        uint32_t r = LoadLE(p + 4);
        VBF_R(r, l, 16);
        VBF_R(l, r, 15);
        VBF_R(r, l, 14);
        VBF_R(l, r, 13);
        VBF_R(r, l, 12);
        VBF_R(l, r, 11);
        VBF_R(r, l, 10);
        VBF_R(l, r, 9);
        VBF_R(r, l, 8);
        VBF_R(l, r, 7);
        VBF_R(r, l, 6);
        VBF_R(l, r, 5);
        // The reverse of 3, 4, 1, 2, so the tail is 2, 1, 4, 3 and not a plain countdown.
        VBF_R(r, l, 2);
        VBF_R(l, r, 1);
        VBF_R(r, l, 4);
        VBF_R(l, r, 3);
        StoreLE(p, r ^ mP[0]);
        StoreLE(p + 4, l);
    }
}

#undef VBF_R
