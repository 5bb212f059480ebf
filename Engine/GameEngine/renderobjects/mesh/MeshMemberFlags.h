#pragma once

#include "meta/MetaClassDescription.h"

// A box member of the mesh records is six bare floats in files; the box's own
// description frames it, so the members say so themselves.
constexpr uint32_t kBoxFlags = eMetaMember_NoSizeBlock;
