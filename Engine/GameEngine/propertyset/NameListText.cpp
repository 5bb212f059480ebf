#include "propertyset/NameListText.h"

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/text/TrimText.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"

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

} // namespace

namespace NameListText {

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
    return type &&
           (type == GetMetaClassDescription<Set<String>>() || type == GetMetaClassDescription<Map<Symbol, Symbol>>());
}

bool Parse(const MetaClassDescription* type, std::string_view text, void* value)
{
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
            const size_t equals = entry.find('=');
            if (equals == std::string_view::npos)
                return false;
            const std::string_view key = Trim(entry.substr(0, equals));
            const std::string_view mapped = Trim(entry.substr(equals + 1));
            if (key.empty() || mapped.empty())
                return false;
            map[Symbol(ToString(key))] = Symbol(ToString(mapped));
            return true;
        });
    }
    return false;
}

} // namespace NameListText
