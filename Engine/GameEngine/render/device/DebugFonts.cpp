/*
 * Keeps a list of debug font records, found by face name and size and made on first request.
 * GetDebugFont hands out pointers into the list, which ReleaseAllDebugFonts makes invalid.
 */
#include "render/device/DebugFonts.h"

#include <memory>
#include <vector>

namespace {

// Each record has its own allocation, so its address stays the same when the vector grows.
std::vector<std::unique_ptr<DebugFontRecord>>& Records()
{
    static std::vector<std::unique_ptr<DebugFontRecord>> sRecords;
    return sRecords;
}

void CreateDebugFont(DebugFontRecord& record, const String& faceName, int32_t size)
{
    record.mFaceName = faceName;
    record.mSize = size;
}

} // namespace

DebugFontRecord* GetDebugFont(const String& faceName, int32_t size)
{
    for (const std::unique_ptr<DebugFontRecord>& record : Records())
        if (record->mSize == size && record->mFaceName == faceName)
            return record.get();
    Records().push_back(std::make_unique<DebugFontRecord>());
    DebugFontRecord* record = Records().back().get();
    CreateDebugFont(*record, faceName, size);
    return record;
}

void ReleaseAllDebugFonts()
{
    Records().clear();
}

int GetDebugFontCount()
{
    return int(Records().size());
}
