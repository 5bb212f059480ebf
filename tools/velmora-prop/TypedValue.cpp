/*
 * Turns typed text into a value whose type is known only at run time, and refuses text that does
 * not fit with a reason. ParseTypedValue passes the storage of an already constructed value to
 * ParseValue, which compares the type with one kind after another; the first kind that matches
 * decides. Scalars, strings and lists are tried before records recognised by their members, and a
 * type's own text conversion comes last. List items and the number inside a one-number record go
 * through ParseValue again, so they meet the same checks as a value on its own.
 */
#include "TypedValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/text/TrimText.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/Long32.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaScalarOperations.h"
#include "propertyset/NameListText.h"
#include "propertyset/PropertyValue.h"

namespace {

// The counterparts of the engine's own true words.
const char* const kFalseWords[] = {"false", "0", "False", "FALSE", "f", "F"};

// Goes by the first letter alone and includes the trailing space: "an int", "a short".
const char* Article(const std::string& name)
{
    return !name.empty() && std::string("aeiouAEIOU").find(name[0]) != std::string::npos ? "an " : "a ";
}

// Decimal digits with an optional sign, nothing before or after.
template <class T>
bool ParseInteger(const std::string& text, T& out)
{
    // from_chars takes no plus sign, so one is skipped by hand: "+5" reads as 5. In "+-5" the plus
    // stays, which makes from_chars refuse it, and so does a lone "+".
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    // The type T sets the range: for uint8_t, "300" is out of range and "-1" is no number at all.
    // Comparing end with last refuses "12a".
    const auto [end, error] = std::from_chars(first, last, out, 10);
    return error == std::errc() && end == last && first != last;
}

template <class T>
bool ParseFinite(std::string_view text, T& out)
{
    // Spaces around a number are dropped so that "1, 2, 3" works for records of floats.
    text = TrimText(text, " ");
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    // from_chars reports values beyond the type's range (both ways) as out of range.
    const auto [end, error] = std::from_chars(first, last, out, std::chars_format::general);
    // from_chars also accepts words such as "inf" and "nan"; isfinite refuses those.
    return error == std::errc() && end == last && first != last && std::isfinite(out);
}

// Gives the integer types one common signature, so that ParseValue can keep them in a table.
// Parsing goes to a local first, so refused text leaves the value as it was.
template <class T>
bool SetInteger(const std::string& text, void* value)
{
    T parsed{};
    if (!ParseInteger(text, parsed))
        return false;
    *static_cast<T*>(value) = parsed;
    return true;
}

// Types made of float members only (IsFloatRecord: vectors, quaternions,
// colours): exactly one number per member, separated by commas.
bool SetFloatMembers(MetaClassDescription* type, const std::string& text, void* value, int& count)
{
    std::vector<MetaMemberDescription*> members;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        members.push_back(m);
    // Set before any parsing, because the caller's error message names this count even when a
    // number is bad.
    count = int(members.size());
    std::vector<float> numbers;
    // Each pass takes the text up to the next comma. "1,2,3" gives three numbers; "1,2," leaves an
    // empty last piece, which ParseFinite refuses.
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        float f = 0;
        if (!ParseFinite(
                std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                f))
            return false;
        numbers.push_back(f);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Nothing is written before the count is known to match, so a refusal leaves the record
    // untouched.
    if (numbers.size() != members.size())
        return false;
    for (size_t i = 0; i < members.size(); ++i)
        *reinterpret_cast<float*>(static_cast<char*>(value) + members[i]->mOffset) = numbers[i];
    return true;
}

bool IsFloatRecord(MetaClassDescription* type)
{
    // Without this a type with no members would pass the loop below and count as a float record.
    if (!type->mFirstMember)
        return false;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        if (m->GetMemberTypeDescription() != GetMetaClassDescription<float>())
            return false;
    return true;
}

} // namespace

namespace {

// `storage` holds a constructed value of `type`.
bool ParseValue(MetaClassDescription* type, const std::string& name, const std::string& text, void* storage,
                std::string& error)
{
    const std::string quoted = "\"" + text + "\"";
    // Sets the error and returns false, so that a branch can refuse in one statement.
    auto notA = [&](const char* what) {
        error = quoted + " is not " + what;
        return false;
    };

    if (type == GetMetaClassDescription<bool>()) {
        // A word that is neither a true word nor in kFalseWords is refused instead of counting as
        // false.
        const bool isTrue = IsBoolTrueWord(text);
        if (!isTrue && std::find(std::begin(kFalseWords), std::end(kFalseWords), text) == std::end(kFalseWords))
            return notA("a bool (true or false)");
        *static_cast<bool*>(storage) = isTrue;
        return true;
    }
    // Each row ties a type to its parser and to the range shown in the error; the range text has
    // to agree with the parser's T.
    struct Integer {
        MetaClassDescription* type;
        bool (*set)(const std::string&, void*);
        const char* range;
    } const integers[] = {
        {GetMetaClassDescription<int>(), &SetInteger<int32_t>, "-2147483648 to 2147483647"},
        {GetMetaClassDescription<Long32>(), &SetInteger<int32_t>, "-2147483648 to 2147483647"},
        {GetMetaClassDescription<unsigned int>(), &SetInteger<uint32_t>, "0 to 4294967295"},
        {GetMetaClassDescription<ULong32>(), &SetInteger<uint32_t>, "0 to 4294967295"},
        {GetMetaClassDescription<uint64_t>(), &SetInteger<uint64_t>, "0 to 18446744073709551615"},
        {GetMetaClassDescription<char>(), &SetInteger<int8_t>, "-128 to 127"},
        {GetMetaClassDescription<unsigned char>(), &SetInteger<uint8_t>, "0 to 255"},
        {GetMetaClassDescription<short>(), &SetInteger<int16_t>, "-32768 to 32767"},
        {GetMetaClassDescription<unsigned short>(), &SetInteger<uint16_t>, "0 to 65535"},
    };
    for (const Integer& integer : integers) {
        // A type found in no row falls through to the checks below.
        if (type != integer.type)
            continue;
        if (integer.set(text, storage))
            return true;
        error = quoted + " is not " + Article(name) + name + " (a whole number from " + integer.range + ")";
        return false;
    }
    if (type == GetMetaClassDescription<float>()) {
        float f = 0;
        // ParseFinite would trim spaces, which suits lists but not a lone number, so " 1.5" is
        // refused here. The same holds for double.
        if (text.find(' ') == std::string::npos && ParseFinite(text, f))
            return *static_cast<float*>(storage) = f, true;
        return notA("a float (a finite number within its range)");
    }
    if (type == GetMetaClassDescription<double>()) {
        double d = 0;
        if (text.find(' ') == std::string::npos && ParseFinite(text, d))
            return *static_cast<double*>(storage) = d, true;
        return notA("a double (a finite number within its range)");
    }
    if (type == GetMetaClassDescription<String>()) {
        *static_cast<String*>(storage) = String(text.c_str(), text.size());
        // Any text is a valid String, the empty one included.
        return true;
    }
    if (NameListText::IsArrayType(type)) {
        // Each item is held to its element type as strictly as a value on its own.
        std::string itemError;
        // Parse calls this with an item's text and the storage for its element. The reason for a
        // bad item goes to itemError, apart from the error of the whole list.
        const auto parseItem = [&](MetaClassDescription* elementType, std::string_view item, void* element) {
            return ParseValue(elementType, elementType->GetTypeName().c_str(), std::string(item), element, itemError);
        };
        if (NameListText::Parse(type, text, storage, parseItem))
            return true;
        // The item's reason is added when there is one: for a list of int, "1,x" also reports that
        // "x" is not an int. If no item was refused, only the general form is described.
        return notA(("a " + name + " (values separated by commas, none empty" +
                     (itemError.empty() ? std::string() : ": " + itemError) + ")")
                        .c_str());
    }
    if (NameListText::IsNameListType(type)) {
        if (NameListText::Parse(type, text, storage))
            return true;
        return notA(("a " + name + " (names separated by commas, none empty; a map's as key=value)").c_str());
    }
    if (type == GetMetaClassDescription<Symbol>()) {
        // Unlike a String, a Symbol has to have some text.
        if (text.empty())
            return notA("a Symbol (a name)");
        *static_cast<Symbol*>(storage) = Symbol(String(text.c_str(), text.size()));
        return true;
    }
    if (IsFloatRecord(type)) {
        int count = 0;
        // Fills count even when it fails, for the message below.
        if (SetFloatMembers(type, text, storage, count))
            return true;
        error = quoted + " is not " + Article(name) + name + " (" + std::to_string(count) +
                " finite numbers separated by commas)";
        return false;
    }
    // Handles are recognised by the first seven characters of the type name, whatever resource
    // type follows.
    if (std::string(type->mTypeName).compare(0, 7, "Handle<") == 0) {
        // No text is a key that names no resource, as a module's defaults have it.
        String copy(text.c_str(), text.size());
        // Empty text skips the conversion, so the handle stays as it was constructed.
        if (text.empty() || PerformMetaOperation(storage, type, nullptr, eMetaOpFromString, &MetaOperation_FromString,
                                                 &copy) != eMetaOp_Fail)
            return true;
        return notA(("a " + name + " (a resource name)").c_str());
    }
    if (MetaMemberDescription* id = SoleIntegerMember(type)) {
        // A reference by number (a dialog line's id): the number is the whole value.
        std::string idError;
        // Goes back through the integer table, writing at the member's offset inside the record.
        // SoleIntegerMember admits only types that have a row there, so this goes one level deep.
        // The inner error is dropped because the message below names the outer type.
        if (ParseValue(id->GetMemberTypeDescription(), name, text, static_cast<char*>(storage) + id->mOffset, idError))
            return true;
        return notA(("a " + name + " (a whole number from 0 to 4294967295)").c_str());
    }
    if (type->GetOperation(eMetaOpFromString)) {
        // Types with a text form of their own (an animation or chore by name).
        String copy(text.c_str(), text.size());
        // No fallback operation is passed, since the condition above has found the type's own.
        if (PerformMetaOperation(storage, type, nullptr, eMetaOpFromString, nullptr, &copy) != eMetaOp_Fail)
            return true;
        return notA(("a " + name).c_str());
    }
    error = "values of type " + name + " cannot be set from text";
    return false;
}

} // namespace

bool ParseTypedValue(MetaClassDescription* type, const std::string& typeName, const std::string& text,
                     PropertyValue& value, std::string& error)
{
    // The value is written in place, so the caller has to have set it to this type beforehand.
    return ParseValue(type, typeName, text, value.GetValue(), error);
}

MetaMemberDescription* SoleIntegerMember(MetaClassDescription* type)
{
    MetaMemberDescription* member = type->mFirstMember;
    // Passes only a record with exactly one member: a first one with nothing after it.
    if (!member || member->mNext)
        return nullptr;
    MetaClassDescription* memberType = member->GetMemberTypeDescription();
    // Only the two unsigned 32-bit types count; a record around a uint64_t or a signed number
    // gives null.
    return memberType == GetMetaClassDescription<ULong32>() || memberType == GetMetaClassDescription<unsigned int>()
               ? member
               : nullptr;
}
