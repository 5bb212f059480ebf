#pragma once

#include <string>

class MetaClassDescription;
class MetaMemberDescription;
class PropertyValue;

// What a person typed for a key's value, checked before it becomes one: the
// whole text must be a value of the type and in its range. The engine's own
// text conversions stay lenient (stored text and scripts rely on them); this is
// only the command line's gate.
//
// Fills value (already holding a default value of type, named typeName as the
// person typed it) and answers true, or answers false with a one-line reason in error.
bool ParseTypedValue(MetaClassDescription* type, const std::string& typeName, const std::string& text,
                     PropertyValue& value, std::string& error);

// The member of a record made of one unsigned whole number and nothing else (a
// dialog line's reference), or null: such a value is typed and printed as the number.
MetaMemberDescription* SoleIntegerMember(MetaClassDescription* type);
