#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "core/checksum/CRC64.h"
#include "core/text/String.h"

// The engine's name key: the CRC-64 of a name with the ASCII capitals lowered.
// The text is not kept; two names are one key exactly when the checksums match.
class Symbol {
public:
    uint64_t mCrc64 = 0;

    constexpr Symbol() noexcept = default;
    // Computed while compiling when the text is a constant:
    //     static constexpr Symbol kAgent("Agent");
    constexpr Symbol(const char* text) noexcept : mCrc64(Hash(0, text)) {}
    Symbol(const String& text) noexcept : mCrc64(Hash(0, text.c_str())) {}
    constexpr explicit Symbol(uint64_t crc) noexcept : mCrc64(crc) {}

    void SetText(const String& text) noexcept { mCrc64 = Hash(0, text.c_str()); }
    // Continues the checksum over `text`: Symbol("abc").Concat("def") == Symbol("abcdef").
    constexpr Symbol& Concat(const char* text) noexcept
    {
        mCrc64 = Hash(mCrc64, text);
        return *this;
    }

    // CRC-64 continued from `start` over the zero-terminated text, A-Z lowered.
    static constexpr uint64_t Hash(uint64_t start, const char* text) noexcept
    {
        if (std::is_constant_evaluated())
            return CRC64LoweredConstant(start, text);
        return CRC64LoweredText(start, text);
    }

    // The process-wide empty Symbol (0), for operations that hand out a default.
    static const Symbol EmptySymbol;

    friend constexpr bool operator==(const Symbol& a, const Symbol& b) noexcept { return a.mCrc64 == b.mCrc64; }
    // Unsigned 64-bit order, the order of every map and set keyed by Symbol.
    friend constexpr std::strong_ordering operator<=>(const Symbol& a, const Symbol& b) noexcept
    {
        return a.mCrc64 <=> b.mCrc64;
    }
};

inline constexpr Symbol Symbol::EmptySymbol{};

template <>
struct std::hash<Symbol> {
    size_t operator()(const Symbol& s) const noexcept { return static_cast<size_t>(s.mCrc64); }
};
