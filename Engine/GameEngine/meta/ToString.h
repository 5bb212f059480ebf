#pragma once

#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperations.h"

// The text of a value through its type's ToString operation (the default
// when the type has none, which leaves the output as it was). False when the
// operation failed.
template <class T>
bool ToString(String& out, const T& value)
{
    MetaOpResult result = PerformMetaOperation(const_cast<T*>(&value), GetMetaClassDescription<T>(), nullptr,
                                               eMetaOpToString, &MetaOperation_ToString, &out);
    return result != eMetaOp_Fail;
}
