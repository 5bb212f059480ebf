#pragma once

#include <cstdint>

// The byte offset of base B inside D, for the "Baseclass_" members of the
// dialog classes (several bases, so the part can sit past the start).
template <class D, class B>
uint32_t DlgBaseOffset()
{
    alignas(D) static char probe[sizeof(D)];
    D* derived = reinterpret_cast<D*>(probe);
    return uint32_t(reinterpret_cast<char*>(static_cast<B*>(derived)) - probe);
}
