/*
 * Gives each vertex source a serial and stores the effect data it owns, found by key and then by
 * kind tag. Adding data replaces an entry that matches both, so a pointer found earlier dies with
 * the replaced or cleared entry.
 */
#include "render/effects/vertices/EffectVertexSource.h"

#include "render/effects/effect/EffectLayerState.h"
#include "render/effects/vertices/Z6VertexArrayEffectData.h"

namespace {

// Raised before use, so the first source gets 1.
uint64_t sLastSerial = 0;

} // namespace

EffectVertexSource::EffectVertexSource() : mSerial(++sLastSerial) {}

EffectVertexSource::~EffectVertexSource()
{
    // Needed even with no data stored, since it also makes the layer state forget this serial.
    ClearEffectData();
}

Z6VertexArrayEffectData* EffectVertexSource::FindEffectData(uint32_t key, const Symbol& kindTag) const
{
    const auto [first, last] = mEffectData.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second->GetKindTag() == kindTag)
            return it->second.get();
    return nullptr;
}

void EffectVertexSource::AddEffectData(std::unique_ptr<Z6VertexArrayEffectData> data)
{
    if (!data)
        return;
    const uint32_t key = data->GetKey();
    const auto [first, last] = mEffectData.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second->GetKindTag() == data->GetKindTag()) {
            it->second = std::move(data);
            return;
        }
    mEffectData.emplace(key, std::move(data));
}

void EffectVertexSource::ClearEffectData()
{
    mEffectData.clear();
    // What the device has bound may no longer be what the array holds.
    EffectLayerState::Get().ForgetVertexSource(mSerial);
}
