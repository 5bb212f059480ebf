/*
 * Exercises the operations installed for numbers, bool, String, Symbol and DebugString: text
 * conversion, comparison, conversion between types, object state and streaming. The fixture
 * registers the engine types before each test, as the lookups depend on it, and one test verifies
 * that repeated registration adds no records. ToText and FromText send a value through
 * PerformMetaOperation with the default function as fallback, so a type without a conversion shows
 * up as a failure or an unchanged value. CheckTextTable holds the text expectations in one place
 * so that they run under two locales. The streaming tests compare exact bytes and positions in a
 * MetaStreamMemory.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

#include "core/checksum/CRC32.h"
#include "core/text/DebugString.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaScalarOperations.h"
#include "meta/MetaStreamMemory.h"
#include "meta/SerializedVersionInfo.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

namespace {

class MetaScalarOperationsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes<EngineLibrary::eMeta>(); }
};

// The result shows two things at once: a "fail:" prefix when the operation did not succeed, and
// "untouched" when it left the output alone.
template <class T>
std::string ToText(T value)
{
    String out("untouched");
    const MetaOpResult r = PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpToString,
                                                MetaOperation_ToString, &out);
    return (r == eMetaOp_Succeed ? "" : "fail:") + std::string(out.c_str());
}

// The result code is dropped, so a caller should pass a start value that differs from the expected
// one. FromText<int>("abc", 99) must give 0; getting 99 back would mean that nothing was written.
template <class T>
T FromText(const char* text, T start = T())
{
    String in(text);
    T value = start;
    PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpFromString, MetaOperation_FromString,
                         &in);
    return value;
}

// Checks the text conversions; run under the C locale and under a comma-decimal one.
void CheckTextTable()
{
    EXPECT_EQ(ToText(true), "True");
    EXPECT_EQ(ToText(false), "False");
    EXPECT_EQ(ToText(42), "42");
    EXPECT_EQ(ToText(-7), "-7");
    // Unsigned 32-bit values are printed as the signed number with the same bits: 4294967295
    // becomes -1 and 2147483648 becomes -2147483648.
    EXPECT_EQ(ToText(4294967295u), "-1");
    EXPECT_EQ(ToText(2147483648u), "-2147483648");
    EXPECT_EQ(ToText(ULong32(0xFFFFFFFFu)), "-1");
    EXPECT_EQ(ToText(Long32(-5)), "-5");
    // The narrower unsigned types and the 64-bit one print their true value.
    EXPECT_EQ(ToText<unsigned char>(255), "255");
    EXPECT_EQ(ToText<unsigned short>(65535), "65535");
    EXPECT_EQ(ToText<uint64_t>(18446744073709551615ull), "18446744073709551615");
    // Floats are printed with six decimals and no exponent. 1e10f is exact in a float, so its text
    // has no stray digits.
    EXPECT_EQ(ToText(0.5f), "0.500000");
    EXPECT_EQ(ToText(-1.25f), "-1.250000");
    EXPECT_EQ(ToText(1e10f), "10000000000.000000");
    EXPECT_EQ(ToText(0.1f), "0.100000");
    EXPECT_EQ(ToText(String("as is")), "as is");
    // Types without a ToString keep the output and report failure.
    EXPECT_EQ(ToText<char>('a'), "fail:untouched");
    EXPECT_EQ(ToText<short>(3), "fail:untouched");
    EXPECT_EQ(ToText(2.0), "fail:untouched");

    struct BoolRow {
        const char* text;
        bool value;
    };
    // The whole text has to match an accepted spelling, so "true " and " 1" are false, and so is
    // the mixed case "tRUE".
    const BoolRow bools[] = {{"true", true},  {"1", true},      {"True", true}, {"TRUE", true},   {"t", true},
                             {"T", true},     {"yes", false},   {"on", false},  {"true ", false}, {"", false},
                             {"tRUE", false}, {"false", false}, {" 1", false}};
    // Starts from the opposite value, so a row passes only if the conversion really wrote the
    // result.
    for (const BoolRow& row : bools)
        EXPECT_EQ(FromText<bool>(row.text, !row.value), row.value) << '"' << row.text << '"';

    struct IntRow {
        const char* text;
        int value;
    };
    // Leading white space and a sign are accepted, and digits are read up to the first other
    // character. "- 3" gives 0 because the sign must touch the digits.
    const IntRow ints[] = {{" 42abc", 42}, {"abc", 0}, {"-17", -17}, {"+8", 8},
                           {"\t\n 5", 5},  {"", 0},    {"- 3", 0},   {"2147483647", 2147483647}};
    for (const IntRow& row : ints)
        EXPECT_EQ(FromText<int>(row.text, 99), row.value) << '"' << row.text << '"';
    // Parsed as a signed number and then stored, so -1 becomes the value with all 32 bits set.
    EXPECT_EQ(FromText<unsigned int>("-1", 5u), 0xFFFFFFFFu);
    EXPECT_EQ(FromText<unsigned int>("12x", 5u), 12u);
    EXPECT_EQ(static_cast<uint32_t>(FromText<ULong32>("4294967295", 5u)), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(FromText<ULong32>(" 77 ", 5u)), 77u);

    EXPECT_EQ(FromText<float>("1.5", 9.0f), 1.5f);
    // The exponent is honoured and the rest ignored: -2.25 times 100 is -225, and "xyz" ends the
    // number.
    EXPECT_EQ(FromText<float>("  -2.25e2xyz", 9.0f), -225.0f);
    EXPECT_EQ(FromText<float>("1,5", 9.0f), 1.0f); // the comma ends the number in every locale
    EXPECT_EQ(FromText<float>("abc", 9.0f), 0.0f);
    EXPECT_EQ(FromText<float>(".5", 9.0f), 0.5f);
    // A number too large for a float becomes infinity and does not keep the start value.
    EXPECT_TRUE(std::isinf(FromText<float>("1e999", 0.0f)));

    EXPECT_EQ(FromText<uint64_t>("123", 77u), 77u); // accepts anything, changes nothing
    String in("abc");
    uint64_t keep = 5;
    // The fallback is null here, so success must come from the operation installed for uint64_t.
    EXPECT_EQ(
        PerformMetaOperation(&keep, GetMetaClassDescription<uint64_t>(), nullptr, eMetaOpFromString, nullptr, &in),
        eMetaOp_Succeed);
    EXPECT_EQ(FromText<String>("copied"), "copied");
    EXPECT_EQ(FromText<Long32>("12", Long32(3)), 3); // long has no FromString
}

TEST_F(MetaScalarOperationsTest, TextConversions)
{
    CheckTextTable();
}

// The conversions are the 32-bit C library's: out-of-range text saturates at
// the limits of int (atoi, also for unsigned int) and of a 32-bit unsigned
// long (strtoul), never keeps the low 32 bits of a wider value.
TEST_F(MetaScalarOperationsTest, IntegerTextSaturatesAtThe32BitLimits)
{
    struct Row {
        const char* text;
        int32_t asInt;
        uint32_t asUnsignedLong;
    };
    // A negative number is negated modulo 2^32 for the unsigned column: -3000000000 gives
    // 4294967296 - 3000000000 = 1294967296. Once the digits alone exceed 32 bits, as in
    // -4294967296, the result is the upper limit 4294967295.
    const Row rows[] = {
        {"2147483647", 2147483647, 2147483647u},       {"2147483648", 2147483647, 2147483648u},
        {"3000000000", 2147483647, 3000000000u},       {"4294967295", 2147483647, 4294967295u},
        {"4294967296", 2147483647, 4294967295u},       {"99999999999999999999", 2147483647, 4294967295u},
        {"-2147483648", -2147483647 - 1, 2147483648u}, {"-3000000000", -2147483647 - 1, 1294967296u},
        {"-4294967296", -2147483647 - 1, 4294967295u}, {"-1", -1, 4294967295u},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FromText<int>(row.text, 5), row.asInt) << row.text;
        // Unsigned int shares the signed column: "3000000000" gives 2147483647, although the value
        // would fit an unsigned int.
        EXPECT_EQ(FromText<unsigned int>(row.text, 5u), static_cast<uint32_t>(row.asInt)) << row.text;
        EXPECT_EQ(static_cast<uint32_t>(FromText<ULong32>(row.text, 5u)), row.asUnsignedLong) << row.text;
    }
}

TEST_F(MetaScalarOperationsTest, TextConversionsIgnoreACommaDecimalLocale)
{
    velmora_test::TempDir dir("meta-locale");
    locale_t comma = velmora_test::OpenCommaLocale(dir);
    if (!comma)
        GTEST_SKIP() << "no comma-decimal locale available";
    // Switches the locale of the calling thread, and the old one is kept so that it can be put
    // back.
    locale_t previous = uselocale(comma);
    // Without this probe, a locale that failed to take effect would let the table pass without
    // testing anything.
    char probe[32];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5"); // the locale is really in force
    CheckTextTable();
    // Must come before freelocale, since a locale may not be freed while the thread still uses it.
    uselocale(previous);
    freelocale(comma);
}

TEST_F(MetaScalarOperationsTest, EquivalenceComparesBitsAndComparisonComparesNumbers)
{
    // Both values are taken by copy and live until the lambda returns, so the pointer in the
    // request stays valid during the call. The type of a picks the description, so both arguments
    // should have the same type.
    auto equivalent = [](auto a, auto b) {
        EquivalenceRequest request;
        request.mpOther = &b;
        PerformMetaOperation(&a, GetMetaClassDescription<decltype(a)>(), nullptr, eMetaOpEquivalence,
                             MetaOperation_Equivalence, &request);
        return request.mbEqual;
    };
    auto compare = [](auto a, auto b) {
        ComparisonRequest request;
        request.mpOther = &b;
        PerformMetaOperation(&a, GetMetaClassDescription<decltype(a)>(), nullptr, eMetaOpComparison,
                             MetaOperation_Comparison, &request);
        // Joins the flags that are set, so an empty string means no relation at all and two flags
        // at once would be visible.
        return std::string(request.mbLess ? "<" : "") + (request.mbEqual ? "=" : "") + (request.mbGreater ? ">" : "");
    };
    // The two zeros are equal as numbers but differ in the sign bit.
    EXPECT_FALSE(equivalent(0.0f, -0.0f));
    EXPECT_EQ(compare(0.0f, -0.0f), "=");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The same NaN has the same bits and so is equivalent to itself, while as a number it is
    // neither less than, equal to nor greater than 1.
    EXPECT_TRUE(equivalent(nan, nan));
    EXPECT_EQ(compare(nan, 1.0f), "");
    EXPECT_EQ(compare(1.0, 2.0), "<");
    // The same bits read as signed would be -1 and give "<", so this shows that the unsigned type
    // is compared as unsigned.
    EXPECT_EQ(compare(ULong32(0xFFFFFFFFu), ULong32(1)), ">");
    EXPECT_EQ(compare(Long32(-1), Long32(1)), "<");
    EXPECT_EQ(compare(static_cast<unsigned char>(200), static_cast<unsigned char>(100)), ">");
    // Read as unsigned, -1 would be 255 and the answer would be ">".
    EXPECT_EQ(compare(static_cast<char>(-1), static_cast<char>(1)), "<");
    EXPECT_TRUE(equivalent(String("abc"), String("abc")));
    EXPECT_FALSE(equivalent(String("abc"), String("abd")));
    // The second string holds four characters, the last a zero byte. A comparison that stopped at
    // that byte would call the two equal.
    EXPECT_FALSE(equivalent(String("abc"), String(std::string("abc\0", 4))));
    EXPECT_TRUE(equivalent(12345, 12345));
    EXPECT_TRUE(equivalent(true, true));
}

TEST_F(MetaScalarOperationsTest, SerializeMovesRawLittleEndianBytes)
{
    MetaStreamMemory out;
    int i = 0x01020304;
    uint64_t u = 0x1122334455667788ull;
    float f = 1.0f;
    bool t = true, fl = false;
    String s("hey");
    Long32 l(-2);
    // The values are written one after another into a single stream, so this order fixes both the
    // expected bytes and the order of the read below.
    for (auto [object, type] :
         std::vector<std::pair<void*, MetaClassDescription*>>{{&i, GetMetaClassDescription<int>()},
                                                              {&u, GetMetaClassDescription<uint64_t>()},
                                                              {&f, GetMetaClassDescription<float>()},
                                                              {&t, GetMetaClassDescription<bool>()},
                                                              {&fl, GetMetaClassDescription<bool>()},
                                                              {&s, GetMetaClassDescription<String>()},
                                                              {&l, GetMetaClassDescription<Long32>()}}) {
        // Looks the record up directly, so a type without its own Serialize fails here and is not
        // covered by a fallback.
        ASSERT_NE(type->GetOperation(eMetaOpSerialize), nullptr);
        EXPECT_EQ(type->GetOperation(eMetaOpSerialize)(object, type, nullptr, &out), eMetaOp_Succeed);
    }
    // The int and the 64-bit value come low byte first, 1.0f is 0x3F800000, and each bool is the
    // character 1 or 0. The string is a four-byte length of 3 followed by its text without
    // terminator, and -2 ends the 29 bytes as FE FF FF FF.
    const std::vector<uint8_t> expected = {0x04, 0x03, 0x02, 0x01, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33,
                                           0x22, 0x11, 0x00, 0x00, 0x80, 0x3F, '1',  '0',  3,    0,
                                           0,    0,    'h',  'e',  'y',  0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(out.GetBytes(), expected);
    EXPECT_TRUE(out.GetVersionList().empty()); // scalars add no version entries

    // A stream built from existing bytes is read from, so the same Serialize operations now run in
    // the other direction.
    MetaStreamMemory in(expected.data(), expected.size());
    int i2 = 0;
    uint64_t u2 = 0;
    float f2 = 0;
    // Both start opposite to what the stream holds, so a read that did nothing would be caught.
    bool t2 = false, fl2 = true;
    String s2;
    Long32 l2;
    MetaClassDescription* types[] = {GetMetaClassDescription<int>(),   GetMetaClassDescription<uint64_t>(),
                                     GetMetaClassDescription<float>(), GetMetaClassDescription<bool>(),
                                     GetMetaClassDescription<bool>(),  GetMetaClassDescription<String>(),
                                     GetMetaClassDescription<Long32>()};
    // Must match types entry by entry, because each operation writes its own type through a void
    // pointer. Both arrays have the seven entries the loop below counts to.
    void* objects[] = {&i2, &u2, &f2, &t2, &fl2, &s2, &l2};
    for (int k = 0; k < 7; ++k)
        types[k]->GetOperation(eMetaOpSerialize)(objects[k], types[k], nullptr, &in);
    EXPECT_EQ(i2, i);
    EXPECT_EQ(u2, u);
    EXPECT_EQ(f2, f);
    EXPECT_TRUE(t2);
    EXPECT_FALSE(fl2);
    EXPECT_EQ(s2, "hey");
    EXPECT_EQ(l2, -2);
    // Nothing left over means that the reads consumed exactly what the writes produced.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_FALSE(in.HasFailed());
}

TEST_F(MetaScalarOperationsTest, BoolReadsTheOlderFourByteForm)
{
    MetaOperation serialize = GetMetaClassDescription<bool>()->GetOperation(eMetaOpSerialize);
    struct Row {
        std::vector<uint8_t> bytes;
        bool value;
        size_t consumed;
    };
    // The first byte decides the form. The characters '0' and '1' stand alone and take one byte,
    // so the 0x01 bytes after '0' stay unread. Other bytes start the four-byte form, which is true
    // if any of its bytes is set, as in 00 00 01 00.
    const Row rows[] = {{{0x01, 0x00, 0x00, 0x00}, true, 4},
                        {{0x00, 0x00, 0x00, 0x00}, false, 4},
                        {{0x00, 0x00, 0x01, 0x00}, true, 4},
                        {{'0', 0x01, 0x01, 0x01}, false, 1},
                        {{'1'}, true, 1}};
    for (const Row& row : rows) {
        MetaStreamMemory in(row.bytes.data(), row.bytes.size());
        // The opposite of the expected value, so a read that writes nothing fails the row.
        bool value = !row.value;
        serialize(&value, GetMetaClassDescription<bool>(), nullptr, &in);
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(in.GetPosition(), row.consumed);
    }
}

TEST_F(MetaScalarOperationsTest, TruncatedReadsLeaveValuesUnchangedAndFailTheStream)
{
    // Two bytes where an int needs four: the value must not be half overwritten.
    const uint8_t two[] = {1, 2};
    MetaStreamMemory in(two, sizeof(two));
    int value = 77;
    GetMetaClassDescription<int>()->GetOperation(eMetaOpSerialize)(&value, GetMetaClassDescription<int>(), nullptr,
                                                                   &in);
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(in.HasFailed());

    // A string length the stream cannot hold reads nothing.
    const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'};
    MetaStreamMemory bad(huge, sizeof(huge));
    String text("old");
    GetMetaClassDescription<String>()->GetOperation(eMetaOpSerialize)(&text, GetMetaClassDescription<String>(), nullptr,
                                                                      &bad);
    EXPECT_EQ(text, "old");
    EXPECT_TRUE(bad.HasFailed());

    // 0x05 is neither '0' nor '1', so four bytes are needed and two are present. The flag stays
    // false although the first byte is not zero.
    const uint8_t partBool[] = {0x05, 0x00};
    MetaStreamMemory shortBool(partBool, sizeof(partBool));
    bool flag = false;
    GetMetaClassDescription<bool>()->GetOperation(eMetaOpSerialize)(&flag, GetMetaClassDescription<bool>(), nullptr,
                                                                    &shortBool);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(shortBool.HasFailed());
}

TEST_F(MetaScalarOperationsTest, RegistrationsRunTwiceInstallNothingNew)
{
    std::vector<size_t> counts;
    // Walks the links instead of calling GetOperation, which leaves the order of the list alone.
    auto count = [](MetaClassDescription* d) {
        size_t n = 0;
        for (MetaOperationDescription* op = d->mFirstOperation; op; op = op->mNext)
            ++n;
        return n;
    };
    MetaClassDescription* types[] = {GetMetaClassDescription<bool>(),        GetMetaClassDescription<int>(),
                                     GetMetaClassDescription<float>(),       GetMetaClassDescription<String>(),
                                     GetMetaClassDescription<DebugString>(), GetMetaClassDescription<uint64_t>()};
    for (MetaClassDescription* d : types)
        counts.push_back(count(d));
    // SetUp has already registered these types, so the records offered now are repeats and must be
    // refused by their id.
    RegisterEngineTypes<EngineLibrary::eMeta>();
    RegisterScalarSerialize();
    RegisterScalarComparisons();
    for (size_t k = 0; k < counts.size(); ++k)
        EXPECT_EQ(count(types[k]), counts[k]);
    // int: Serialize, ToString, FromString, Equivalence, Comparison, ObjectState.
    EXPECT_EQ(count(GetMetaClassDescription<int>()), 6u);
    // These two types carry no Comparison record, so a caller has to supply a fallback or get no
    // comparison.
    EXPECT_EQ(GetMetaClassDescription<unsigned int>()->GetOperation(eMetaOpComparison), nullptr);
    EXPECT_EQ(GetMetaClassDescription<bool>()->GetOperation(eMetaOpComparison), nullptr);
}

// The mixers belong to animation playback, which adds them to these types
// when it is installed; until then no type carries a mixer creation.
TEST_F(MetaScalarOperationsTest, NoTypeMixesUntilAnimationIsInstalled)
{
    RegisterEngineTypes<EngineLibrary::eMeta>();
    // Reads the shared descriptions, so a test in the same program that added mixers to these
    // types beforehand would make this fail.
    for (MetaClassDescription* d : {GetMetaClassDescription<float>(), GetMetaClassDescription<int>(),
                                    GetMetaClassDescription<bool>(), GetMetaClassDescription<String>()})
        EXPECT_EQ(d->GetOperation(eMetaOpCreateAnimationMixer), nullptr) << d->mTypeName;
}

// A Symbol and a DebugString convert from a String; from any other type they
// have no conversion of their own.
TEST_F(MetaScalarOperationsTest, SymbolAndDebugStringConvertFromText)
{
    const String text("Scene");
    ConvertFromInfo fromText;
    // Object and description must belong together: the receiver sees a void pointer and can tell
    // what it points at by the description alone.
    fromText.mpFromObject = &text;
    fromText.mpFromObjDescription = GetMetaClassDescription<String>();
    const int number = 5;
    ConvertFromInfo fromInt;
    fromInt.mpFromObject = &number;
    fromInt.mpFromObjDescription = GetMetaClassDescription<int>();

    // Starts from a known value that is not the expected one, so both a conversion and its absence
    // can be seen.
    Symbol symbol(uint64_t(1));
    EXPECT_EQ(PerformMetaOperation(&symbol, GetMetaClassDescription<Symbol>(), nullptr, eMetaOpConvertFrom, nullptr,
                                   &fromText),
              eMetaOp_Succeed);
    // The lower case spelling gives the same symbol, because the hash does not depend on case.
    EXPECT_EQ(symbol, Symbol("scene"));
    DebugString debug;
    EXPECT_EQ(PerformMetaOperation(&debug, GetMetaClassDescription<DebugString>(), nullptr, eMetaOpConvertFrom, nullptr,
                                   &fromText),
              eMetaOp_Succeed);
    EXPECT_EQ(debug, "Scene");

    // Put back to the marker value, so the failed conversion below can be shown to leave it alone.
    symbol = Symbol(uint64_t(1));
    EXPECT_EQ(PerformMetaOperation(&symbol, GetMetaClassDescription<Symbol>(), nullptr, eMetaOpConvertFrom, nullptr,
                                   &fromInt),
              eMetaOp_NotImplemented);
    EXPECT_EQ(symbol, Symbol(uint64_t(1)));
    EXPECT_EQ(PerformMetaOperation(&debug, GetMetaClassDescription<DebugString>(), nullptr, eMetaOpConvertFrom, nullptr,
                                   &fromInt),
              eMetaOp_NotImplemented);
    // The text from the earlier conversion survives the refused one.
    EXPECT_EQ(debug, "Scene");
}

TEST_F(MetaScalarOperationsTest, SymbolOperations)
{
    MetaClassDescription* d = GetMetaClassDescription<Symbol>();
    // Comparing with the full mask demands both bits; a plain test for nonzero would pass with one
    // of them.
    EXPECT_EQ(d->mFlags & 0x400002u, 0x400002u);
    ASSERT_NE(d->FindMember(String("mCrc64")), nullptr);
    EXPECT_EQ(d->FindMember(String("mCrc64"))->GetMemberTypeDescription(), GetMetaClassDescription<uint64_t>());

    Symbol symbol;
    String text("Scene");
    PerformMetaOperation(&symbol, d, nullptr, eMetaOpFromString, nullptr, &text);
    EXPECT_EQ(symbol, Symbol("SCENE"));
    String out("x");
    PerformMetaOperation(&symbol, d, nullptr, eMetaOpToString, nullptr, &out);
    // The text the symbol was made from does not come back: the output is emptied, not left at
    // "x".
    EXPECT_EQ(out, "");
    // A null text is accepted and resets the symbol to its default.
    PerformMetaOperation(&symbol, d, nullptr, eMetaOpFromString, nullptr, nullptr);
    EXPECT_EQ(symbol, Symbol());

    Symbol a("abc"), b("ABC");
    EquivalenceRequest request;
    request.mpOther = &b;
    PerformMetaOperation(&a, d, nullptr, eMetaOpEquivalence, MetaOperation_Equivalence, &request);
    // The two spellings produce the same number, so even the comparison of the stored value finds
    // them equal.
    EXPECT_TRUE(request.mbEqual);

    MetaStreamMemory stream;
    Symbol value(0x0102030405060708ull);
    PerformMetaOperation(&value, d, nullptr, eMetaOpSerialize, nullptr, &stream);
    // Eight bytes of the number, low byte first, then a four-byte zero as the length of an empty
    // debug text.
    const std::vector<uint8_t> expected = {8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0};
    EXPECT_EQ(stream.GetBytes(), expected);
    // Unlike the scalars, a Symbol adds an entry to the stream's version list, under its type name
    // and with the CRC of its current layout.
    ASSERT_NE(stream.FindVersionInfo(Symbol("Symbol")), nullptr);
    EXPECT_EQ(stream.FindVersionInfo(Symbol("Symbol"))->mVersionCrc,
              MetaClassDescription::GetSerializedVersionInfo(d)->mVersionCrc);

    // Reading skips the debug text only when the file carries one.
    const uint8_t withText[] = {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 0xAA};
    MetaStreamMemory in(withText, sizeof(withText));
    Symbol read;
    PerformMetaOperation(&read, d, nullptr, eMetaOpSerialize, nullptr, &in);
    EXPECT_EQ(read.mCrc64, 1u);
    EXPECT_EQ(in.GetRemaining(), 1u);
    MetaStreamMemory stripped(withText, sizeof(withText));
    // Set before the read, because it decides whether a length is expected after the number.
    // Without debug text the read stops after 8 bytes.
    stripped.mbHasDebugStrings = false;
    PerformMetaOperation(&read, d, nullptr, eMetaOpSerialize, nullptr, &stripped);
    EXPECT_EQ(stripped.GetPosition(), 8u);
}

TEST_F(MetaScalarOperationsTest, DebugStringNeverWritesItsText)
{
    MetaClassDescription* d = GetMetaClassDescription<DebugString>();
    DebugString text("secret name");
    MetaStreamMemory out;
    PerformMetaOperation(&text, d, nullptr, eMetaOpSerialize, nullptr, &out);
    // Just a four-byte zero length is written, as if the text were empty.
    EXPECT_EQ(out.GetBytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Writing must leave the text in memory as it was.
    EXPECT_EQ(text, "secret name");

    ObjectStateAccumulator state;
    PerformMetaOperation(&text, d, nullptr, eMetaOpObjectState, nullptr, &state);
    // The object state does include the text that the stream leaves out: its 11 characters,
    // without length or terminator.
    EXPECT_EQ(state.mCrc, CRC32(0, "secret name", 11));

    String copy;
    PerformMetaOperation(&text, d, nullptr, eMetaOpToString, nullptr, &copy);
    EXPECT_EQ(copy, "secret name");
}

} // namespace
