#pragma once

class MetaClassDescription;
class String;

// Containers sit below reflection, so they cannot ask for type descriptions
// themselves. Reflection fills these slots in for every element and key type
// of a container it describes; until then they stay null and a container
// reports no description and names keys with the empty text.
template <class T>
struct ContainerTypeHooks {
    static inline MetaClassDescription* (*spGetDescription)() = nullptr;
    // Writes the text of a value through its type's ToString; false when the
    // type has none (the output is then left as it was).
    static inline bool (*spToString)(const T& value, String& out) = nullptr;

    static MetaClassDescription* GetDescription() { return spGetDescription ? spGetDescription() : nullptr; }
};
