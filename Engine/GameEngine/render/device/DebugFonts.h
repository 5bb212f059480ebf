#pragma once

#include <cstdint>

#include "core/text/String.h"

// A debug font the device layer keeps: its face name and size in points.
// The device interface has no font objects; nothing draws debug text, so a
// record holds no glyphs of its own.
struct DebugFontRecord {
    String mFaceName;
    int32_t mSize = 0;
};

// The record of exactly this face and size, appended (in creation order)
// when there is none.
DebugFontRecord* GetDebugFont(const String& faceName, int32_t size);
// Drops every record: at shutdown and before a device reset.
void ReleaseAllDebugFonts();
int GetDebugFontCount();
