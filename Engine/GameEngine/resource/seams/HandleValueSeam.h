#pragma once

#include "core/seams/Seam.h"
#include "meta/MetaOperationId.h"

// What the animated values make of handles to T: operation 48 (create a
// computed value) of Handle<T>, which the handle's description lists in its
// place among the handle operations. One seam per resource type, installed
// by the animated values with the type's handle-mixer row. The stand-in makes
// nothing and answers 0, as a type without the operation would.
template <class T>
class HandleValueSeam : public Seam<HandleValueSeam<T>> {
public:
    // userData: the computed-value request of operation 48.
    virtual MetaOpResult CreateComputedValue(void* /*userData*/) { return eMetaOp_Fail; }
};
