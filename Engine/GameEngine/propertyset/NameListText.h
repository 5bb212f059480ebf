#pragma once

#include <functional>
#include <string_view>

class MetaClassDescription;

// Sets of names, name-to-name maps and arrays (a light's groups, a mesh's
// lighting groups per texture, an agent's foot nodes and step sounds) written
// as text by the content tools: "a, b" for a set, "key=value, key=value" for a
// map, "a, b" for a DCArray of any element type with a text form, in order.
// Other types go through their own text form.
namespace NameListText {

// Fills `element` (a constructed value of `elementType`) from one item's text,
// trimmed and never empty; false when the item is not a value of the type.
using ElementParser = std::function<bool(MetaClassDescription* elementType, std::string_view item, void* element)>;

// The type for a spelling people write: "Set<String>" and "Map<Symbol,Symbol>"
// without the ordering argument the engine's names carry; any other spelling
// is looked up as it is. Null when there is no such type.
MetaClassDescription* FindType(const char* spelling);

// Whether `type` is one of the types above: the two name lists or a DCArray.
bool IsNameListType(const MetaClassDescription* type);

// Whether `type` is a DCArray (its name starts "DCArray<" and it has a
// container interface).
bool IsArrayType(const MetaClassDescription* type);

// Fills `value` (a constructed value of `type`, one of the above) from
// `text`. Blanks around names are dropped; an empty text is empty. False for
// an empty name, a map entry without "=" or an array item that is not a value
// of the element type: `value` is then unspecified. Array items are read by
// `parseElement` when given, else a String element takes the item as it is
// and any other element type reads it through its own text form.
bool Parse(const MetaClassDescription* type, std::string_view text, void* value,
           const ElementParser& parseElement = nullptr);

} // namespace NameListText
