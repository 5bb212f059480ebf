/*
 * Reads comma-separated text into a container known just by its type description: an array of any
 * element type, a set of strings or a map of symbols. Parse picks the reader by type, empties the
 * container and hands each trimmed item to a small function that stores it. The first bad item
 * stops the reading with false, and the items stored before it stay in the container. FindType and
 * the two type tests let a caller find and check the type first.
 */
#include "propertyset/NameListText.h"

#include <cstring>

#include "containers/ContainerInterface.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/text/TrimText.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"

namespace {

// Names are written with spaces around them, never other blanks.
std::string_view Trim(std::string_view word)
{
    return TrimText(word, " ");
}

// Calls `take` with each comma-separated item, trimmed; false at the first
// empty item or the first item `take` refuses.
template <class Take>
bool ForEachItem(std::string_view text, Take take)
{
    // Blank text is a valid empty list. Once there is text, each item must be filled: "a, b" gives
    // two items, while "a,,b" and "a," fail at the empty one.
    if (Trim(text).empty())
        return true;
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view item = Trim(text.substr(0, comma));
        if (item.empty() || !take(item))
            return false;
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

String ToString(std::string_view text)
{
    return String(text.data(), text.size());
}

bool ParseElementText(MetaClassDescription* type, std::string_view item, void* element)
{
    // Strings take the text as it is; other types go through their own conversion from a string.
    if (type == GetMetaClassDescription<String>()) {
        *static_cast<String*>(element) = ToString(item);
        return true;
    }
    String text = ToString(item);
    return PerformMetaOperation(element, type, nullptr, eMetaOpFromString, &MetaOperation_FromString, &text) !=
           eMetaOp_Fail;
}

// The cast from void* is right because CastToBaseClass has already moved the pointer to the
// ContainerInterface part of the object. `value` must be an object of `type`.
ContainerInterface* AsArray(const MetaClassDescription* type, void* value)
{
    auto* description = const_cast<MetaClassDescription*>(type);
    return static_cast<ContainerInterface*>(
        description->CastToBaseClass(value, GetMetaClassDescription<ContainerInterface>()));
}

bool ParseArray(const MetaClassDescription* type, std::string_view text, void* value,
                const NameListText::ElementParser& parseElement)
{
    ContainerInterface* array = AsArray(type, value);
    MetaClassDescription* elementType = array ? array->GetContainerDataClassDescription() : nullptr;
    if (!elementType)
        return false;
    array->ClearElements();
    return ForEachItem(text, [&](std::string_view item) {
        // Each item is read into an element of its own, so a refused item
        // leaves nothing half-made in the array.
        void* element = elementType->New();
        if (!element)
            return false;
        // A parser given by the caller replaces the default one for each element, strings
        // included.
        const bool read =
            parseElement ? parseElement(elementType, item, element) : ParseElementText(elementType, item, element);
        // Serves as the place to append and as the check afterwards: with 3 elements the new one
        // goes in at 3, and the array must then hold 4, or the item counts as refused.
        const int count = array->GetNumElements();
        if (read)
            array->InsertElement(count, nullptr, element, elementType);
        // The temporary element is released whether or not it was read.
        elementType->Delete(element);
        return read && array->GetNumElements() == count + 1;
    });
}

} // namespace

namespace NameListText {

// The two spellings must match exactly, without a space after the comma; any other goes to the
// lookup by type name. Null is treated as an empty name.
MetaClassDescription* FindType(const char* spelling)
{
    const std::string_view name(spelling ? spelling : "");
    if (name == "Set<String>")
        return GetMetaClassDescription<Set<String>>();
    if (name == "Map<Symbol,Symbol>")
        return GetMetaClassDescription<Map<Symbol, Symbol>>();
    return MetaClassDescription::FindByTypeName(ToString(name));
}

bool IsNameListType(const MetaClassDescription* type)
{
    return type && (type == GetMetaClassDescription<Set<String>>() ||
                    type == GetMetaClassDescription<Map<Symbol, Symbol>>() || IsArrayType(type));
}

bool IsArrayType(const MetaClassDescription* type)
{
    // The name must begin with the 8 characters "DCArray<" and the type must also derive from
    // ContainerInterface, which AsArray relies on.
    if (!type || !type->mTypeName || std::strncmp(type->mTypeName, "DCArray<", 8) != 0)
        return false;
    return const_cast<MetaClassDescription*>(type)->IsDerivedFrom(GetMetaClassDescription<ContainerInterface>());
}

// `parseElement` has a part in arrays alone; sets and maps ignore it. A type of none of the three
// kinds returns false and leaves `value` untouched.
bool Parse(const MetaClassDescription* type, std::string_view text, void* value, const ElementParser& parseElement)
{
    if (IsArrayType(type))
        return ParseArray(type, text, value, parseElement);
    if (type == GetMetaClassDescription<Set<String>>()) {
        Set<String>& names = *static_cast<Set<String>*>(value);
        names.clear();
        return ForEachItem(text, [&](std::string_view name) {
            names.insert(ToString(name));
            return true;
        });
    }
    if (type == GetMetaClassDescription<Map<Symbol, Symbol>>()) {
        Map<Symbol, Symbol>& map = *static_cast<Map<Symbol, Symbol>*>(value);
        map.clear();
        return ForEachItem(text, [&](std::string_view entry) {
            // Splits at the first equals sign, so "a=b=c" maps a to "b=c". An entry without the
            // sign, or with either side blank, is refused.
            const size_t equals = entry.find('=');
            if (equals == std::string_view::npos)
                return false;
            const std::string_view key = Trim(entry.substr(0, equals));
            const std::string_view mapped = Trim(entry.substr(equals + 1));
            if (key.empty() || mapped.empty())
                return false;
            // A key given twice keeps its last value: "a=x, a=y" leaves y.
            map[Symbol(ToString(key))] = Symbol(ToString(mapped));
            return true;
        });
    }
    return false;
}

} // namespace NameListText
