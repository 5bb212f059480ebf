#pragma once

#include "core/seams/Seam.h"

// The global type registration: the one pass that describes every type a
// file, a script or a lookup may name, run by each start-up once the
// preferences set exists. The stand-in describes nothing: the types are then
// built on first use only.
class TypeRegistrationSeam : public Seam<TypeRegistrationSeam> {
public:
    virtual void RegisterAllTypes() {}
};
