/*
 * Implements reading, writing, text conversion, equality, ordering and hashing for the built-in
 * value types and the engine's strings. Each Register function binds handlers to type descriptions
 * through Install; afterwards they are reached only as function pointers, with the object and
 * userData as void*. A handler therefore trusts that it was installed for the right type, because
 * nothing checks the casts. Every handler returns eMetaOp_Succeed, even when a null pointer made
 * it do nothing, so failures have to be seen in the stream or the request.
 */
#include "meta/MetaScalarOperations.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/checksum/CRC32.h"
#include "core/text/DebugString.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaStream.h"

bool IsBoolTrueWord(std::string_view text)
{
    static constexpr std::string_view kTrueWords[] = {"true", "1", "True", "TRUE", "t", "T"};
    // Whole-text, case-sensitive match without trimming: "tRUE", " true" and "yes" all read as
    // false. "True", which ToStringBool writes, is in the list, so a bool survives the trip
    // through text.
    return std::find(std::begin(kTrueWords), std::end(kTrueWords), text) != std::end(kTrueWords);
}

namespace {

// One static record per (type, id); installing it again is a no-op.
template <class T, int Id, MetaOperation Function>
void Install()
{
    // Static because the description is given the record's address, which must stay valid after
    // this call. Each combination of template arguments has its own record.
    static MetaOperationDescription sRecord;
    GetMetaClassDescription<T>()->InstallSpecializedOperation(&sRecord, Id, Function);
}

// ---- Serialize: the value's bytes, little-endian, no size block ----------

template <class T>
MetaOpResult SerializeBytes(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* stream = static_cast<MetaStream*>(userData);
    if (!stream || !object)
        return eMetaOp_Succeed;
    // The bytes go out in memory order without swapping, so the little-endian layout rests on the
    // machine being little-endian. Only types whose whole value lies in their own bytes may use
    // this; String has its own handler.
    if (stream->IsWriting()) {
        stream->WriteData(object, sizeof(T));
    } else {
        // A short read leaves the value as it was; the stream records the failure.
        unsigned char bytes[sizeof(T)];
        if (stream->ReadData(bytes, sizeof(T)) == static_cast<int>(sizeof(T)))
            std::memcpy(object, bytes, sizeof(T));
    }
    return eMetaOp_Succeed;
}

MetaOpResult SerializeBool(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // The stored form of a bool is left to the stream instead of copying the raw byte, since a
    // bool holding anything but 0 or 1 is undefined in C++.
    auto* stream = static_cast<MetaStream*>(userData);
    if (stream && object)
        stream->SerializeBool(*static_cast<bool*>(object));
    return eMetaOp_Succeed;
}

MetaOpResult SerializeString(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* stream = static_cast<MetaStream*>(userData);
    if (stream && object)
        stream->SerializeString(*static_cast<String*>(object));
    return eMetaOp_Succeed;
}

// ---- ToString ------------------------------------------------------------

template <class I>
String DecimalText(I value)
{
    // Ample for every caller: the longest 64-bit value has 20 digits, the longest 32-bit one 10
    // and a sign. to_chars writes no terminator, so the length is taken from result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return String(buffer, static_cast<size_t>(result.ptr - buffer));
}

// "%d" / "%ld": the value as a signed 32-bit number; the unsigned types wider
// than 16 bits therefore print 2^31 and above as negative numbers.
template <class T>
MetaOpResult ToStringSigned32(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    if (!object || !userData)
        return eMetaOp_Succeed;
    using Arithmetic = std::conditional_t<std::is_same_v<T, Long32>, int32_t,
                                          std::conditional_t<std::is_same_v<T, ULong32>, uint32_t, T>>;
    // Long32 and ULong32 are first turned into plain 32-bit integers, the other types stay as they
    // are. An unsigned char 200 prints as "200", an unsigned int 4294967295 as "-1".
    const Arithmetic value = *static_cast<const T*>(object);
    *static_cast<String*>(userData) = DecimalText(static_cast<int32_t>(value));
    return eMetaOp_Succeed;
}

MetaOpResult ToStringUInt64(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // Keeps the full unsigned 64-bit range, unlike ToStringSigned32, so 2^63 and above stay
    // positive.
    if (object && userData)
        *static_cast<String*>(userData) = DecimalText(*static_cast<const uint64_t*>(object));
    return eMetaOp_Succeed;
}

// "%f": six decimals, never the locale's decimal comma.
MetaOpResult ToStringFloat(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    if (!object || !userData)
        return eMetaOp_Succeed;
    // Widening to double is exact, so the digits are those of the float itself: 0.5 gives
    // "0.500000". Values that round to zero at six decimals lose everything, as 0.0000001 gives
    // "0.000000".
    const double value = *static_cast<const float*>(object);
    char buffer[400]; // room for the largest float in fixed notation
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    *static_cast<String*>(userData) = String(buffer, static_cast<size_t>(result.ptr - buffer));
    return eMetaOp_Succeed;
}

MetaOpResult ToStringBool(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    if (object && userData)
        *static_cast<String*>(userData) = *static_cast<const bool*>(object) ? "True" : "False";
    return eMetaOp_Succeed;
}

MetaOpResult CopyTextOut(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // Installed for DebugString as well, so it depends on a DebugString being usable as a String
    // at the same address. The same holds for CopyTextIn.
    if (object && userData)
        *static_cast<String*>(userData) = *static_cast<const String*>(object);
    return eMetaOp_Succeed;
}

// ---- FromString ----------------------------------------------------------

bool IsCSpace(char c)
{
    // Spelled out instead of calling isspace, whose answer depends on the locale and which must
    // not be given a negative char.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The C library's decimal integer reading: leading blanks, optional sign,
// digits up to the first other character. No digits gives 0; a magnitude past
// 64 bits stays at the 64-bit maximum, which every caller saturates anyway.
struct ParsedInteger {
    bool mbNegative = false;
    uint64_t mMagnitude = 0;
};

ParsedInteger ParseDecimal(const char* text)
{
    // Keeps sign and magnitude apart, so that each caller can apply its own range rule. Needs a
    // terminated text; the terminator ends every loop because it is neither blank, sign nor digit.
    ParsedInteger parsed;
    while (IsCSpace(*text))
        ++text;
    if (*text == '+' || *text == '-') {
        parsed.mbNegative = *text == '-';
        ++text;
    }
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (; *text >= '0' && *text <= '9'; ++text) {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        // Tested before multiplying, since the product could wrap. With 1844674407370955161 read
        // so far, a digit 5 still fits and gives exactly kMax, while a 6 saturates. Once at kMax,
        // further digits leave it there.
        parsed.mMagnitude = parsed.mMagnitude > (kMax - digit) / 10 ? kMax : parsed.mMagnitude * 10 + digit;
    }
    return parsed;
}

} // namespace

int32_t ParseCInt(const char* text)
{
    const ParsedInteger p = ParseDecimal(text);
    constexpr uint64_t kLimit = uint64_t(1) << 31;
    // The limit itself goes to the first branch: 2147483648 does not fit an int32_t, so
    // "-2147483648" could not be made by casting and then negating. "-2147483647" still takes the
    // second.
    if (p.mbNegative)
        return p.mMagnitude >= kLimit ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(p.mMagnitude);
    return p.mMagnitude >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(p.mMagnitude);
}

namespace {

// strtoul base 10 with a 32-bit unsigned long: a magnitude out of range gives
// ULONG_MAX (also after a minus sign); an in-range one is negated in 32 bits.
uint32_t ParseCUnsigned(const char* text)
{
    const ParsedInteger p = ParseDecimal(text);
    // Checked before the sign is applied: "4294967296" and "-4294967296" both give 4294967295. In
    // range, "-1" becomes 0 - 1, which is also 4294967295, and "-5" becomes 4294967291.
    if (p.mMagnitude > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    const uint32_t value = static_cast<uint32_t>(p.mMagnitude);
    return p.mbNegative ? 0u - value : value;
}

// strtod's reading, without the locale: leading blanks, optional sign, the
// longest number prefix; nothing readable gives 0.
double ParseCDouble(const char* text)
{
    // from_chars skips no blanks and accepts no plus sign, so both are handled here first.
    while (IsCSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // from_chars does accept a minus sign, so without this test "--5" would be read as -5 and
    // negated to 5.
    if (*text == '+' || *text == '-')
        return 0.0; // a second sign is not a number
    double value = 0.0;
    const char* end = text + std::strlen(text);
    // Reads the longest valid prefix and ignores the locale: "1.5abc" gives 1.5, and "1,5" gives
    // 1.
    const auto result = std::from_chars(text, end, value, std::chars_format::general);
    // from_chars leaves value unchanged here and does not tell which end of the range was passed,
    // so the exponent's sign decides. In "1e999" the scan stops at the e, a 9 follows, and the
    // result is infinity; in "1e-999" a minus follows and the result is 0.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero, as strtod does.
        const char* e = text;
        while (e < end && ((*e >= '0' && *e <= '9') || *e == '.'))
            ++e;
        const bool tiny = e < end && (*e == 'e' || *e == 'E') && e + 1 < end && e[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    // Applied last, so it also reaches the special results: "-1e999" gives minus infinity and "-0"
    // gives -0.0.
    return negative ? -value : value;
}

template <class T>
MetaOpResult FromStringInt(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // The text saturates as a signed 32-bit number before the cast to T. For unsigned int, "-1"
    // therefore becomes 4294967295, the value that ToStringSigned32 prints as "-1".
    if (object && userData)
        *static_cast<T*>(object) = static_cast<T>(ParseCInt(static_cast<const String*>(userData)->c_str()));
    return eMetaOp_Succeed;
}

MetaOpResult FromStringULong(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // Goes through the unsigned parser, so "4000000000" is kept, where FromStringInt would stop at
    // 2147483647.
    if (object && userData)
        *static_cast<ULong32*>(object) = ParseCUnsigned(static_cast<const String*>(userData)->c_str());
    return eMetaOp_Succeed;
}

MetaOpResult FromStringFloat(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    if (object && userData)
        *static_cast<float*>(object) = static_cast<float>(ParseCDouble(static_cast<const String*>(userData)->c_str()));
    return eMetaOp_Succeed;
}

MetaOpResult FromStringBool(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    // A missing pointer leaves the bool alone, but any text at hand overwrites it, the empty one
    // with false.
    if (!object || !userData)
        return eMetaOp_Succeed;
    const String& text = *static_cast<const String*>(userData);
    *static_cast<bool*>(object) = IsBoolTrueWord(std::string_view(text.data(), text.size()));
    return eMetaOp_Succeed;
}

MetaOpResult FromStringAcceptAnything(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    // Reports success and leaves the object as it was, whatever the text says.
    return eMetaOp_Succeed;
}

MetaOpResult CopyTextIn(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    if (object && userData)
        *static_cast<String*>(object) = *static_cast<const String*>(userData);
    return eMetaOp_Succeed;
}

// ---- Equivalence and Comparison -----------------------------------------

// Bit patterns: 0.0 and -0.0 differ, a NaN equals an identical NaN.
template <class T>
MetaOpResult EquivalenceBytes(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* request = static_cast<EquivalenceRequest*>(userData);
    // With a request but a missing operand the answer is written as false, not left at its earlier
    // value.
    if (request)
        request->mbEqual = object && request->mpOther && std::memcmp(object, request->mpOther, sizeof(T)) == 0;
    return eMetaOp_Succeed;
}

MetaOpResult EquivalenceString(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* request = static_cast<EquivalenceRequest*>(userData);
    // Compares the texts with String's own operator; comparing the objects' bytes, as the scalars
    // do, would not be comparing texts.
    if (request)
        request->mbEqual = object && request->mpOther &&
                           *static_cast<const String*>(object) == *static_cast<const String*>(request->mpOther);
    return eMetaOp_Succeed;
}

// In the type's own arithmetic; with a NaN on either side all three are false.
template <class T, class Arithmetic>
MetaOpResult CompareValues(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* request = static_cast<ComparisonRequest*>(userData);
    // Unlike in the equivalence handlers, a missing operand leaves all three flags as the caller
    // set them.
    if (!request || !object || !request->mpOther)
        return eMetaOp_Succeed;
    const Arithmetic a = static_cast<Arithmetic>(*static_cast<const T*>(object));
    const Arithmetic b = static_cast<Arithmetic>(*static_cast<const T*>(request->mpOther));
    // Value comparison, so 0.0 and -0.0 are equal here although EquivalenceBytes tells them apart.
    request->mbEqual = a == b;
    request->mbGreater = a > b;
    request->mbLess = a < b;
    return eMetaOp_Succeed;
}

// ---- ObjectState ---------------------------------------------------------

template <class T>
MetaOpResult ObjectStateBytes(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* state = static_cast<ObjectStateAccumulator*>(userData);
    // The earlier CRC is passed in as the start value, so the result depends on the order in which
    // values are folded. Values that compare equal but differ in bytes, such as 0.0 and -0.0, hash
    // differently.
    if (state && object)
        state->mCrc = CRC32(state->mCrc, object, sizeof(T));
    return eMetaOp_Succeed;
}

} // namespace

void RegisterScalarSerialize()
{
    // In the start-up pass's order: the first of these is the first
    // description the engine builds.
    Install<float, eMetaOpSerialize, SerializeBytes<float>>();
    Install<double, eMetaOpSerialize, SerializeBytes<double>>();
    // bool and String are the types in this list that do not take the raw byte copy; their
    // handlers pass the value to the stream's own functions.
    Install<bool, eMetaOpSerialize, SerializeBool>();
    Install<int, eMetaOpSerialize, SerializeBytes<int>>();
    Install<unsigned int, eMetaOpSerialize, SerializeBytes<unsigned int>>();
    Install<char, eMetaOpSerialize, SerializeBytes<char>>();
    Install<short, eMetaOpSerialize, SerializeBytes<short>>();
    Install<Long32, eMetaOpSerialize, SerializeBytes<Long32>>();
    Install<unsigned char, eMetaOpSerialize, SerializeBytes<unsigned char>>();
    Install<unsigned short, eMetaOpSerialize, SerializeBytes<unsigned short>>();
    Install<ULong32, eMetaOpSerialize, SerializeBytes<ULong32>>();
    Install<String, eMetaOpSerialize, SerializeString>();
    Install<uint64_t, eMetaOpSerialize, SerializeBytes<uint64_t>>();
    GetMetaClassDescription<DebugString>(); // its description installs its own Serialize
}

void RegisterScalarToString()
{
    // The small unsigned types can share the signed 32-bit printer because all their values fit in
    // it; only uint64_t needs a wider one.
    Install<bool, eMetaOpToString, ToStringBool>();
    Install<unsigned char, eMetaOpToString, ToStringSigned32<unsigned char>>();
    Install<unsigned short, eMetaOpToString, ToStringSigned32<unsigned short>>();
    Install<int, eMetaOpToString, ToStringSigned32<int>>();
    Install<Long32, eMetaOpToString, ToStringSigned32<Long32>>();
    Install<unsigned int, eMetaOpToString, ToStringSigned32<unsigned int>>();
    Install<ULong32, eMetaOpToString, ToStringSigned32<ULong32>>();
    Install<uint64_t, eMetaOpToString, ToStringUInt64>();
    Install<float, eMetaOpToString, ToStringFloat>();
    Install<String, eMetaOpToString, CopyTextOut>();
    Install<DebugString, eMetaOpToString, CopyTextOut>();
}

void RegisterScalarFromString()
{
    Install<bool, eMetaOpFromString, FromStringBool>();
    Install<int, eMetaOpFromString, FromStringInt<int>>();
    // Shares the signed parser with int, while ULong32 on the next line has the unsigned one, so
    // the two differ for texts above 2147483647.
    Install<unsigned int, eMetaOpFromString, FromStringInt<unsigned int>>();
    Install<ULong32, eMetaOpFromString, FromStringULong>();
    Install<uint64_t, eMetaOpFromString, FromStringAcceptAnything>();
    Install<float, eMetaOpFromString, FromStringFloat>();
    Install<String, eMetaOpFromString, CopyTextIn>();
    Install<DebugString, eMetaOpFromString, CopyTextIn>();
}

void RegisterScalarEquivalence()
{
    Install<bool, eMetaOpEquivalence, EquivalenceBytes<bool>>();
    Install<char, eMetaOpEquivalence, EquivalenceBytes<char>>();
    Install<unsigned char, eMetaOpEquivalence, EquivalenceBytes<unsigned char>>();
    Install<short, eMetaOpEquivalence, EquivalenceBytes<short>>();
    Install<unsigned short, eMetaOpEquivalence, EquivalenceBytes<unsigned short>>();
    Install<int, eMetaOpEquivalence, EquivalenceBytes<int>>();
    Install<Long32, eMetaOpEquivalence, EquivalenceBytes<Long32>>();
    Install<ULong32, eMetaOpEquivalence, EquivalenceBytes<ULong32>>();
    Install<float, eMetaOpEquivalence, EquivalenceBytes<float>>();
    Install<double, eMetaOpEquivalence, EquivalenceBytes<double>>();
    Install<String, eMetaOpEquivalence, EquivalenceString>();
}

void RegisterScalarComparisons()
{
    // The second argument sets the arithmetic: signed types widen to int32_t, unsigned ones to
    // uint32_t. A ULong32 of 4294967295 thus counts as greater than 1, where a signed comparison
    // would take it for -1.
    Install<char, eMetaOpComparison, CompareValues<char, int32_t>>();
    Install<unsigned char, eMetaOpComparison, CompareValues<unsigned char, uint32_t>>();
    Install<short, eMetaOpComparison, CompareValues<short, int32_t>>();
    Install<unsigned short, eMetaOpComparison, CompareValues<unsigned short, uint32_t>>();
    Install<int, eMetaOpComparison, CompareValues<int, int32_t>>();
    Install<Long32, eMetaOpComparison, CompareValues<Long32, int32_t>>();
    Install<ULong32, eMetaOpComparison, CompareValues<ULong32, uint32_t>>();
    Install<float, eMetaOpComparison, CompareValues<float, float>>();
    Install<double, eMetaOpComparison, CompareValues<double, double>>();
}

void RegisterScalarObjectState()
{
    Install<bool, eMetaOpObjectState, ObjectStateBytes<bool>>();
    Install<char, eMetaOpObjectState, ObjectStateBytes<char>>();
    Install<unsigned char, eMetaOpObjectState, ObjectStateBytes<unsigned char>>();
    Install<short, eMetaOpObjectState, ObjectStateBytes<short>>();
    Install<unsigned short, eMetaOpObjectState, ObjectStateBytes<unsigned short>>();
    Install<int, eMetaOpObjectState, ObjectStateBytes<int>>();
    Install<Long32, eMetaOpObjectState, ObjectStateBytes<Long32>>();
    Install<unsigned int, eMetaOpObjectState, ObjectStateBytes<unsigned int>>();
    Install<ULong32, eMetaOpObjectState, ObjectStateBytes<ULong32>>();
    Install<uint64_t, eMetaOpObjectState, ObjectStateBytes<uint64_t>>();
    Install<float, eMetaOpObjectState, ObjectStateBytes<float>>();
    Install<double, eMetaOpObjectState, ObjectStateBytes<double>>();
    // String has to hash its characters: the bytes of the object itself need not be the same for
    // equal texts.
    Install<String, eMetaOpObjectState, MetaOperation_TextObjectState>();
}

void RegisterSigned64Operations()
{
    Install<int64_t, eMetaOpSerialize, SerializeBytes<int64_t>>();
    Install<int64_t, eMetaOpObjectState, ObjectStateBytes<int64_t>>();
}

MetaOpResult MetaOperation_TextObjectState(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    auto* state = static_cast<ObjectStateAccumulator*>(userData);
    if (state && object) {
        const String& text = *static_cast<const String*>(object);
        // Only the characters are folded, neither the length nor a terminator, so an empty text
        // brings no bytes of its own.
        state->mCrc = CRC32(state->mCrc, text.data(), text.size());
    }
    return eMetaOp_Succeed;
}
