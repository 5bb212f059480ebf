#pragma once

#include "core/PerfCounter.h"
#include "core/TextBuffer.h"
#include "core/UID.h"
#include "meta/GetMetaClassDescription.h"

// Descriptions of core records that live below the reflection system
// (String, DebugString and Symbol are declared with the getter itself).

#define VELMORA_META_CORE_TYPE(TYPE, NAME)                      \
    template <>                                                 \
    struct MetaTypeName<TYPE> {                                 \
        static const char* Get() { return NAME; }               \
    };                                                          \
    template <>                                                 \
    struct MetaClassDescriber<TYPE> {                           \
        static void Describe(MetaClassDescription* description); \
    }

VELMORA_META_CORE_TYPE(TextBuffer::Line, "TextBuffer::Line");
VELMORA_META_CORE_TYPE(UID::Generator, "UID::Generator");
VELMORA_META_CORE_TYPE(UID::Owner, "UID::Owner");
VELMORA_META_CORE_TYPE(PerfCounter, "PerfCounter");
VELMORA_META_CORE_TYPE(PerfCounter::ChildCallInfo, "PerfCounter::ChildCallInfo");

#undef VELMORA_META_CORE_TYPE
