/*
 * Tests the Blowfish tables, key schedule, block and buffer routines, and the loading of the
 * engine key. Tests with a key of their own call ResetTables and then SetKey, because the schedule
 * works on whatever the tables hold. Initialize does both steps with the key from EngineKey and
 * returns false when there is none. EncryptBlock follows the published cipher on two 32-bit
 * halves, whereas the buffer routines use little-endian halves and another round key order, so
 * their outputs are not interchangeable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/codec/Blowfish.h"
#include "core/codec/EngineKey.h"
#include "support/TempDir.h"

namespace {

// Published vectors list bytes with the highest first, so {0x01, 0x23, 0x45, 0x67} becomes
// 0x01234567. The casts keep the shift by 24 out of signed arithmetic.
uint32_t BE(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Puts the key file variable back when a test ends, even if an assertion returns early, so that
// later tests find the key they expect.
struct KeyEnvGuard {
    std::string saved;
    bool had = false;
    KeyEnvGuard()
    {
        if (const char* v = std::getenv("VELMORA_KEY_FILE")) {
            // Copied because a later setenv or unsetenv may invalidate the pointer getenv
            // returned.
            saved = v;
            had = true;
        }
    }
    ~KeyEnvGuard()
    {
        // A variable that was not set is removed again and not left behind as an empty string.
        if (had)
            setenv("VELMORA_KEY_FILE", saved.c_str(), 1);
        else
            unsetenv("VELMORA_KEY_FILE");
        // Comes after the variable is restored, so the next key lookup works from the restored
        // value.
        EngineKey::Reset();
    }
};

} // namespace

TEST(BlowfishTest, InitialTablesAreTheDigitsOfPi)
{
    Blowfish bf;
    bf.ResetTables();
    // Looks at the first and last of the 18 round keys and of the 4 x 256 box words, where a
    // missing or shifted entry would show.
    EXPECT_EQ(bf.GetRoundKeys()[0], 0x243F6A88u);
    EXPECT_EQ(bf.GetRoundKeys()[17], 0x8979FB1Bu);
    EXPECT_EQ(bf.GetSBox(0)[0], 0xD1310BA6u);
    EXPECT_EQ(bf.GetSBox(3)[255], 0x3AC372E6u);
}

TEST(BlowfishTest, KeyScheduleAndBlockMatchPublishedVectors)
{
    struct Vector {
        std::vector<uint8_t> key;
        uint8_t plain[8];
        uint8_t cipher[8];
    } vectors[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0x51, 0x86, 0x6F, 0xD5, 0xB8, 0x5E, 0xCB, 0x8A}},
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
         {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11},
         {0x61, 0xF9, 0xC3, 0x80, 0x22, 0x81, 0xB0, 0x96}},
        {{0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10},
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
         {0x0A, 0xCE, 0xAB, 0x0F, 0xC6, 0xA0, 0xA2, 0x8D}},
        {{0x7C, 0xA1, 0x10, 0x45, 0x4A, 0x1A, 0x6E, 0x57},
         {0x01, 0xA1, 0xD6, 0xD0, 0x39, 0x77, 0x67, 0x42},
         {0x59, 0xC6, 0x82, 0x45, 0xEB, 0x05, 0x28, 0x2B}},
        {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
          'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z'},
         {'B', 'L', 'O', 'W', 'F', 'I', 'S', 'H'},
         {0x32, 0x4E, 0xD0, 0xFE, 0xF4, 0x13, 0xA2, 0x03}},
    };
    for (const Vector& v : vectors) {
        // SetKey takes a zero-terminated string, so a vector added here must not have a zero byte
        // in its key; the rest of the key would be ignored.
        std::string key(v.key.begin(), v.key.end());
        Blowfish bf;
        bf.ResetTables();
        bf.SetKey(key.c_str());
        uint32_t l = BE(v.plain), r = BE(v.plain + 4);
        bf.EncryptBlock(l, r);
        EXPECT_EQ(l, BE(v.cipher));
        EXPECT_EQ(r, BE(v.cipher + 4));
    }
}

TEST(BlowfishTest, EmptyKeyChangesNothing)
{
    Blowfish a, b;
    a.ResetTables();
    b.ResetTables();
    b.SetKey("");
    // The leading zero byte makes this an empty key too. An empty key has to skip the whole
    // schedule: leaving out only the key mixing would still replace the tables through the chained
    // encryptions.
    b.SetKey("\0abc");
    EXPECT_EQ(std::memcmp(a.GetRoundKeys(), b.GetRoundKeys(), 18 * 4), 0);
    EXPECT_EQ(std::memcmp(a.GetSBox(2), b.GetSBox(2), 256 * 4), 0);
}

TEST(BlowfishTest, KeyStopsAtTheFirstZeroByte)
{
    Blowfish a, b;
    a.ResetTables();
    a.SetKey("ab");
    b.ResetTables();
    b.SetKey("ab\0cd");
    EXPECT_EQ(std::memcmp(a.GetRoundKeys(), b.GetRoundKeys(), 18 * 4), 0);
}

TEST(BlowfishTest, BufferRoundTripsAndIsNotPlainEcb)
{
    Blowfish bf;
    // Needs the environment to name a usable key file, otherwise this test stops here.
    ASSERT_TRUE(bf.Initialize());
    std::vector<uint8_t> data(4096);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 3);
    std::vector<uint8_t> work = data;
    bf.EncryptBuffer(work.data(), uint32_t(work.size()));
    EXPECT_NE(work, data);
    bf.DecryptBuffer(work.data(), uint32_t(work.size()));
    EXPECT_EQ(work, data);

    // The buffer routine is neither published ECB nor ECB with swapped halves.
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t copy[8];
    // EncryptBuffer works in place, so the plain bytes are kept for the two comparisons.
    std::memcpy(copy, block, 8);
    bf.EncryptBuffer(block, 8);
    uint32_t l = BE(copy), r = BE(copy + 4);
    bf.EncryptBlock(l, r);
    EXPECT_NE(BE(block), l);
    // The same halves read low byte first: 1, 2, 3, 4 gives 0x04030201, where BE gives 0x01020304.
    uint32_t ll = copy[0] | copy[1] << 8 | copy[2] << 16 | uint32_t(copy[3]) << 24;
    uint32_t rr = copy[4] | copy[5] << 8 | copy[6] << 16 | uint32_t(copy[7]) << 24;
    bf.EncryptBlock(ll, rr);
    uint32_t gotL = block[0] | block[1] << 8 | block[2] << 16 | uint32_t(block[3]) << 24;
    EXPECT_NE(gotL, ll);
}

TEST(BlowfishTest, BufferMatchesTheSwappedKeyOrderLittleEndian)
{
    // With the first two key pairs swapped in a copy of the tables, the buffer
    // routine equals published block encipherment over little-endian halves.
    Blowfish bf;
    bf.ResetTables();
    bf.SetKey("velmora test");
    uint8_t block[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    // The bytes of block as little-endian halves: 10 32 54 76 reads as 0x76543210.
    uint32_t l = 0x76543210u, r = 0xFEDCBA98u;
    bf.EncryptBuffer(block, 8);
    struct Raw {
        uint32_t p[18];
        uint32_t s[4][256];
    } raw;
    // The copies below rely on the class being just 18 round keys followed by four boxes. The
    // assertion catches a change of size but not a change of member order.
    static_assert(sizeof(Raw) == sizeof(Blowfish));
    std::memcpy(&raw, &bf, sizeof(raw));
    // After both swaps EncryptBlock meets the round keys in the order 0, 3, 4, 1, 2, 5 and
    // onwards, which is the order the buffer routine uses.
    std::swap(raw.p[1], raw.p[3]);
    std::swap(raw.p[2], raw.p[4]);
    Blowfish swapped;
    std::memcpy(static_cast<void*>(&swapped), &raw, sizeof(raw));
    swapped.EncryptBlock(l, r);
    EXPECT_EQ(block[0] | block[1] << 8 | block[2] << 16 | uint32_t(block[3]) << 24, l);
    EXPECT_EQ(block[4] | block[5] << 8 | block[6] << 16 | uint32_t(block[7]) << 24, r);
}

TEST(BlowfishTest, PartialBlockBuffersAreUntouched)
{
    Blowfish bf;
    ASSERT_TRUE(bf.Initialize());
    // Length 12 contains one whole block, yet even that stays as it was: a length that is not a
    // multiple of 8 turns the whole call into a no-op.
    for (uint32_t length : {0u, 7u, 12u, 15u}) {
        std::vector<uint8_t> data(16, 0xA5);
        std::vector<uint8_t> copy = data;
        bf.EncryptBuffer(data.data(), length);
        EXPECT_EQ(data, copy) << length;
        bf.DecryptBuffer(data.data(), length);
        EXPECT_EQ(data, copy) << length;
    }
    bf.EncryptBuffer(nullptr, 0);
}

TEST(BlowfishTest, EqualBlocksGiveEqualCiphertext)
{
    Blowfish bf;
    ASSERT_TRUE(bf.Initialize());
    // Blocks one and two are equal and the third differs. There is no chaining or position input,
    // so equal plain blocks stay recognisable in the output.
    uint8_t data[24] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9};
    bf.EncryptBuffer(data, sizeof(data));
    EXPECT_EQ(std::memcmp(data, data + 8, 8), 0);
    EXPECT_NE(std::memcmp(data, data + 16, 8), 0);
}

TEST(BlowfishTest, InitializeRestoresTheSameKeyedState)
{
    Blowfish a, b;
    ASSERT_TRUE(a.Initialize());
    b.ResetTables();
    b.SetKey("something else");
    ASSERT_TRUE(b.Initialize());
    // Comparing raw objects works because the class has no padding: 72 bytes of round keys and
    // 4096 of boxes.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(Blowfish)), 0);
    uint8_t x[8] = {}, y[8] = {};
    a.EncryptBuffer(x, 8);
    b.EncryptBuffer(y, 8);
    EXPECT_EQ(std::memcmp(x, y, 8), 0);
}

TEST(BlowfishTest, MissingOrShortKeyFileIsAFailure)
{
    KeyEnvGuard guard;
    velmora_test::TempDir dir;
    unsetenv("VELMORA_KEY_FILE");
    EngineKey::Reset();
    Blowfish bf;
    EXPECT_FALSE(bf.Initialize());

    // One byte short of the 55 that are accepted at the end of this test. Reset follows each
    // change of the variable so that the new setting is the one looked up.
    setenv("VELMORA_KEY_FILE", dir.WriteFile("short.key", std::string(54, 'k')).c_str(), 1);
    EngineKey::Reset();
    EXPECT_FALSE(bf.Initialize());

    setenv("VELMORA_KEY_FILE", (dir / "missing.key").c_str(), 1);
    EngineKey::Reset();
    EXPECT_EQ(EngineKey::Get(), nullptr);

    setenv("VELMORA_KEY_FILE", dir.WriteFile("good.key", std::string(55, 'k')).c_str(), 1);
    EngineKey::Reset();
    EXPECT_TRUE(bf.Initialize());
}

TEST(BlowfishTest, TestKeyFileIsLoaded)
{
    unsigned char key[EngineKey::kKeySize];
    std::string error;
    EXPECT_TRUE(EngineKey::ReadKeyFile(VELMORA_TEST_DATA_DIR "/test.key", key, error)) << error;
    EXPECT_NE(EngineKey::Get(), nullptr);
}
