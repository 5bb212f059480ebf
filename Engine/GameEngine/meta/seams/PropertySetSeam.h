#pragma once

#include "core/seams/Seam.h"

class MetaClassDescription;

// What the property sets (propertyset/) provide to reflection below them: the
// description of `PropertySet`, through which the tool properties of a stream
// read the set they hold. The stand-in knows no such type, so those reads fail.
class PropertySetSeam : public Seam<PropertySetSeam> {
public:
    virtual MetaClassDescription* GetPropertySetDescription() { return nullptr; }
};
