#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "animvalues/PhonemeKey.h"
#include "animvalues/PhonemeKeyText.h"
#include "core/text/String.h"
#include "Install/EngineInstall.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaStreamMemory.h"
#include "support/CommaLocale.h"

TEST(PhonemeKeyTest, DefaultKeyAndPhonemeCodes)
{
    const PhonemeKey key;
    EXPECT_EQ(key.mPhoneme, Symbol("neutral"));
    EXPECT_EQ(key.mFadeInTime, 0.0f);
    EXPECT_EQ(key.mHoldTime, 0.0f);
    EXPECT_EQ(key.mFadeOutTime, 0.0f);
    EXPECT_EQ(key.mTargetContribution, 1.0f);
    EXPECT_TRUE(PhonemeKey::Equivalent(key, PhonemeKey::kDefault));

    const char* const names[] = {"AA", "EE", "I", "O", "U", "MM", "FV", "TH", "LL", "NN", "SH", "Default", "Neutral"};
    for (int i = 0; i < PhonemeKey::kNumPhonemes; ++i)
        EXPECT_EQ(PhonemeKey::sPhonemeSymbols[i], Symbol(names[i])) << i;
}

TEST(PhonemeKeyTest, EquivalenceIsExact)
{
    const PhonemeKey a{Symbol("AA"), 0.1f, 0.2f, 0.3f, 1.0f};
    PhonemeKey b = a;
    b.mPhoneme = Symbol("aa");
    EXPECT_TRUE(PhonemeKey::Equivalent(a, b));
    b.mHoldTime = std::nextafter(0.2f, 1.0f);
    EXPECT_FALSE(PhonemeKey::Equivalent(a, b));
    PhonemeKey nan = a;
    nan.mFadeInTime = NAN;
    EXPECT_FALSE(PhonemeKey::Equivalent(nan, nan));

    EquivalenceRequest request;
    request.mpOther = &a;
    PhonemeKey c = a;
    PerformMetaOperation(&c, GetMetaClassDescription<PhonemeKey>(), nullptr, eMetaOpEquivalence, nullptr, &request);
    EXPECT_TRUE(request.mbEqual);
}

// The five members in order; the Symbol with its empty debug text.
TEST(PhonemeKeyTest, SerializesItsMembers)
{
    EngineInstallWithTypes<EngineLibrary::eMeta> engine;
    PhonemeKey key{Symbol("MM"), 0.25f, 0.5f, 0.75f, 0.5f};
    MetaStreamMemory writer;
    MetaClassDescription* type = GetMetaClassDescription<PhonemeKey>();
    EXPECT_EQ(PerformMetaOperation(&key, type, nullptr, eMetaOpSerialize, nullptr, &writer), eMetaOp_Succeed);
    const std::vector<uint8_t>& bytes = writer.GetBytes();
    ASSERT_EQ(bytes.size(), 8u + 4u + 16u);
    uint64_t crc = 0;
    std::memcpy(&crc, bytes.data(), 8);
    EXPECT_EQ(crc, Symbol("MM").mCrc64);

    PhonemeKey read;
    MetaStreamMemory reader(bytes.data(), bytes.size());
    EXPECT_EQ(PerformMetaOperation(&read, type, nullptr, eMetaOpSerialize, nullptr, &reader), eMetaOp_Succeed);
    EXPECT_TRUE(PhonemeKey::Equivalent(read, key));
}

// "%255s %f %f %f %f": missing or unreadable numbers keep 0, 0, 0 and 1;
// text without a name fails and leaves the key as it was.
TEST(PhonemeKeyTest, FromStringReadsANameAndUpToFourNumbers)
{
    struct Case {
        const char* text;
        PhonemeKey expected;
    };
    const Case cases[] = {
        {"AA", {Symbol("AA"), 0.0f, 0.0f, 0.0f, 1.0f}},
        {"MM 0.1 0.2 0.3", {Symbol("MM"), 0.1f, 0.2f, 0.3f, 1.0f}},
        {"  ee\t0.25 0.5 0.75 0.5 junk", {Symbol("EE"), 0.25f, 0.5f, 0.75f, 0.5f}},
        {"O 0.1 x 0.3 0.4", {Symbol("O"), 0.1f, 0.0f, 0.0f, 1.0f}},
        {"U +1.5 -2 1e-1", {Symbol("U"), 1.5f, -2.0f, 0.1f, 1.0f}},
        {"SH 0.5abc 0.25", {Symbol("SH"), 0.5f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        PhonemeKey key{Symbol("TH"), 9.0f, 9.0f, 9.0f, 9.0f};
        EXPECT_TRUE(PhonemeKeyFromString(key, c.text)) << c.text;
        EXPECT_TRUE(PhonemeKey::Equivalent(key, c.expected)) << c.text;
    }
    for (const char* blank : {"", "   ", "\t\n"}) {
        PhonemeKey key{Symbol("TH"), 9.0f, 9.0f, 9.0f, 9.0f};
        EXPECT_FALSE(PhonemeKeyFromString(key, blank));
        EXPECT_TRUE(PhonemeKey::Equivalent(key, PhonemeKey{Symbol("TH"), 9.0f, 9.0f, 9.0f, 9.0f}));
    }
    // A name is cut after 255 characters; the rest is no number.
    const std::string longName(300, 'a');
    PhonemeKey key;
    EXPECT_TRUE(PhonemeKeyFromString(key, (longName + " 0.5").c_str()));
    EXPECT_EQ(key.mPhoneme, Symbol(std::string(255, 'a').c_str()));
    EXPECT_EQ(key.mFadeInTime, 0.0f);
}

// The four numbers are what the C library's scanf gives for the format
// under the "C" locale, to the bit: a number below a float's range is a zero
// of its sign (a key fading in over 1e-50 s fades in at once), only one
// above it an infinity; also while the thread's locale writes a comma.
TEST(PhonemeKeyTest, FromStringReadsTheNumbersAsScanfInTheCLocale)
{
    const char* const texts[] = {
        "OW 1e-50 0.2 0.1 1",
        "OW -1e-50 -0 1e-400 -1e-400",
        "OW 1e50 -1e50 1e400 3.4028236e38",
        "OW 1e-40 -1e-45 7e-46 1.4e-45",
        "OW 0.25 -0.5 1.5e3 0.125",
        "OW 3.4028234e38 -3.4028234e38 1.17549435e-38 0",
        "OW 100ergs 2",
        "OW 1e 5 6",
        "OW 0x1p-3 2 +.5 -7.",
        "OW inf -INF infinity 1",
        "OW 0.1 x 0.3 0.4",
        "OW 1,5 2",
    };
    velmora_test::TempDir dir("phoneme-locale");
    const locale_t comma = velmora_test::OpenCommaLocale(dir);
    const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    for (const locale_t in : {cLocale, comma}) {
        if (!in)
            continue;
        for (const char* text : texts) {
            float expected[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            char name[256];
            const locale_t previous = uselocale(cLocale);
            ASSERT_GE(
                std::sscanf(text, "%255s %f %f %f %f", name, &expected[0], &expected[1], &expected[2], &expected[3]),
                1);
            uselocale(in);
            PhonemeKey key;
            EXPECT_TRUE(PhonemeKeyFromString(key, text)) << text;
            uselocale(previous);
            const float read[4] = {key.mFadeInTime, key.mHoldTime, key.mFadeOutTime, key.mTargetContribution};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(std::bit_cast<uint32_t>(read[i]), std::bit_cast<uint32_t>(expected[i]))
                    << text << " number " << i << ": " << read[i] << " for " << expected[i];
        }
    }
    // The case that once read as infinity, spelt out.
    PhonemeKey key;
    ASSERT_TRUE(PhonemeKeyFromString(key, "OW 1e-50 0.2 0.1 1"));
    EXPECT_EQ(std::bit_cast<uint32_t>(key.mFadeInTime), 0u);
    ASSERT_TRUE(PhonemeKeyFromString(key, "OW -1e-50"));
    EXPECT_EQ(std::bit_cast<uint32_t>(key.mFadeInTime), 0x80000000u);
    freelocale(cLocale);
    if (comma)
        freelocale(comma);
}

// The operations lip sync installs on the description: FromString as above,
// ToString always fails (a key has no text on output).
TEST(PhonemeKeyTest, TheTextOperationsOfTheDescription)
{
    InstallPhonemeKeyTextOperations();
    InstallPhonemeKeyTextOperations();
    MetaClassDescription* type = GetMetaClassDescription<PhonemeKey>();
    PhonemeKey key;
    String text("FV 0.5");
    EXPECT_EQ(PerformMetaOperation(&key, type, nullptr, eMetaOpFromString, nullptr, &text), eMetaOp_Succeed);
    EXPECT_TRUE(PhonemeKey::Equivalent(key, PhonemeKey{Symbol("FV"), 0.5f, 0.0f, 0.0f, 1.0f}));
    String blank(" ");
    EXPECT_EQ(PerformMetaOperation(&key, type, nullptr, eMetaOpFromString, nullptr, &blank), eMetaOp_Fail);
    String out("unchanged");
    ASSERT_NE(type->GetOperation(eMetaOpToString), nullptr);
    EXPECT_EQ(PerformMetaOperation(&key, type, nullptr, eMetaOpToString, nullptr, &out), eMetaOp_Fail);
    EXPECT_EQ(out, "unchanged");
}
