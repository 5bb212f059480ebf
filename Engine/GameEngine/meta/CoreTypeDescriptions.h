#pragma once

#include "core/object/UID.h"
#include "core/text/TextBuffer.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/PerfCounter.h"

// Descriptions of core records that live below the reflection system
// (String, DebugString and Symbol are declared with the getter itself).

VELMORA_META_DESCRIBED_ELSEWHERE(TextBuffer::Line, "TextBuffer::Line");
VELMORA_META_DESCRIBED_ELSEWHERE(UID::Generator, "UID::Generator");
VELMORA_META_DESCRIBED_ELSEWHERE(UID::Owner, "UID::Owner");
VELMORA_META_DESCRIBED_ELSEWHERE(PerfCounter, "PerfCounter");
VELMORA_META_DESCRIBED_ELSEWHERE(PerfCounter::ChildCallInfo, "PerfCounter::ChildCallInfo");
