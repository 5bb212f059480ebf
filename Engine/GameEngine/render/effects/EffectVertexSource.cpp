/*
 * Keeps effect data records by stream flags and ties them to a serial that the layer state uses to
 * recognise the source.
 */
#include "render/effects/EffectVertexSource.h"

#include "render/effects/EffectLayerState.h"
#include "render/effects/Z6VertexArrayEffectData.h"

namespace {

// Incremented before use, so the first source gets 1 and 0 belongs to none.
uint64_t sLastSerial = 0;

} // namespace

EffectVertexSource::EffectVertexSource() : mSerial(++sLastSerial) {}

EffectVertexSource::~EffectVertexSource()
{
    ClearEffectData();
}

Z6VertexArrayEffectData* EffectVertexSource::FindEffectData(uint32_t streamFlags) const
{
    auto found = mEffectData.find(streamFlags);
    return found == mEffectData.end() ? nullptr : found->second.get();
}

void EffectVertexSource::InsertEffectData(std::unique_ptr<Z6VertexArrayEffectData> data)
{
    // The key is read while `data` still owns the record.
    const uint32_t flags = data->GetStreamFlags();
    mEffectData[flags] = std::move(data);
}

void EffectVertexSource::ClearEffectData()
{
    mEffectData.clear();
    // What the device has bound may no longer be what the array holds.
    EffectLayerState::Get().ForgetVertexSource(mSerial);
}
