#pragma once

#include <cstdint>

#include "core/text/String.h"

// One typed event of the JSON parser.
class JsonEvent {
public:
    enum Type : int32_t {
        eNull = 0,
        eBoolean = 1,
        eInteger = 2,
        eDouble = 3,
        eString = 4,
        eStartMap = 5,
        eMapKey = 6,
        eEndMap = 7,
        eStartArray = 8,
        eEndArray = 9,
    };

    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void OnJsonEvent(const JsonEvent& event) = 0;
    };

    // Feeds the whole text to a parser (comments allowed, UTF-8 checked) that
    // hands each event to the handler. False with the parser's verbose error
    // text on failure.
    static bool Read(const String& text, Handler& handler, String& error);

    bool operator==(const JsonEvent& other) const;
    bool operator!=(const JsonEvent& other) const { return !(*this == other); }

    int32_t mType = eNull;
    String mText;
    bool mBool = false;
    // An integer event's value: its low 32 bits, and the whole value as the
    // parser read it (lengths past 2^31 need all of it).
    int32_t mInt = 0;
    int64_t mInt64 = 0;
    double mDouble = 0.0;
};
