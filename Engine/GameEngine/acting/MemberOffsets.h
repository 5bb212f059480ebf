#pragma once

#include <cstdint>

// Offsets of a member and of a base, measured on one object of the type, for
// the descriptions of the acting types (some are not standard-layout).
template <class C, class M>
uint32_t OffsetIn(const C& probe, const M& member)
{
    return uint32_t(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&probe));
}

template <class C, class Base>
uint32_t BaseOffsetIn(const C& probe)
{
    return OffsetIn(probe, static_cast<const Base&>(probe));
}
