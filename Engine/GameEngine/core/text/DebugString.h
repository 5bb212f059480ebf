#pragma once

#include "core/text/String.h"

// A text kept beside a Symbol for debugging. Streams never carry its text:
// it is written empty and skipped when read.
class DebugString : public String {
public:
    using String::String;
    using String::operator=;
    DebugString() noexcept = default;
    DebugString(const String& s) : String(s) {}
};
