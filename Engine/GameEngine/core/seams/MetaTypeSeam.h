#pragma once

#include "core/seams/Seam.h"

class MetaClassDescription;
class String;

// What reflection (meta/) provides about a type of a library below it: the
// type's description and its text. Containers ask it of their element and
// key types, the text buffer of its lines, file requests of their results.
// One seam per type; reflection installs it when it describes the type. The
// stand-in knows no description and no text.
template <class T>
class MetaTypeSeam : public Seam<MetaTypeSeam<T>> {
public:
    virtual MetaClassDescription* GetDescription() { return nullptr; }
    // Writes the value's text through its type's ToString; false when the
    // type has none (the output is then left as it was).
    virtual bool ToString(const T& /*value*/, String& /*out*/) { return false; }
};
