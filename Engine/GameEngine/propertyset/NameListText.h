#pragma once

#include <string_view>

class MetaClassDescription;

// Sets of names and name-to-name maps (a light's groups, a mesh's lighting
// groups per texture) written as text by the content tools: "a, b" for a set,
// "key=value, key=value" for a map. Other types go through their own text form.
namespace NameListText {

// The type for a spelling people write: "Set<String>" and "Map<Symbol,Symbol>"
// without the ordering argument the engine's names carry; any other spelling
// is looked up as it is. Null when there is no such type.
MetaClassDescription* FindType(const char* spelling);

// Whether `type` is one of the two types above.
bool IsNameListType(const MetaClassDescription* type);

// Fills `value` (a constructed value of `type`, one of the two above) from
// `text`. Blanks around names are dropped; an empty text is empty. False for
// an empty name or a map entry without "=": `value` is then unspecified.
bool Parse(const MetaClassDescription* type, std::string_view text, void* value);

} // namespace NameListText
