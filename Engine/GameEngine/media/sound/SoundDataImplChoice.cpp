/*
 * Picks the implementation from the ending of the file name and builds it inside the storage the
 * caller provides.
 */
#include "media/sound/SoundDataImplChoice.h"

#include <cstring>
#include <new>

#include "media/sound/SoundDataAudImpl.h"
#include "media/sound/SoundDataFmodImpl.h"
#include "media/sound/SoundDataVoxImpl.h"

namespace {

bool HasExtension(const String& name, const char* extension)
{
    const size_t dot = name.rfind('.');
    if (dot == String::npos)
        return false;
    // Only the text after the last dot counts: "a.vox.wav" is compared as "wav".
    return std::strcmp(name.c_str() + dot + 1, extension) == 0;
}

} // namespace

SoundDataImpl* ConstructSoundDataImpl(void* storage, size_t size, SoundData* owner, const String& name)
{
    // The size is checked here and not at run time, so a new kind needs its own assert.
    static_assert(sizeof(SoundDataFmodImpl) <= SoundData::kImplStorage, "the data's storage is too small");
    static_assert(sizeof(SoundDataVoxImpl) <= SoundData::kImplStorage, "the data's storage is too small");
    static_assert(sizeof(SoundDataAudImpl) <= SoundData::kImplStorage, "the data's storage is too small");
    (void)size;
    if (HasExtension(name, "vox"))
        return new (storage) SoundDataVoxImpl(owner);
    if (HasExtension(name, "aud"))
        return new (storage) SoundDataAudImpl(owner);
    // Built in place: end it with a destructor call, as SoundData::DestroyImpl does, never with
    // delete.
    return new (storage) SoundDataFmodImpl(owner);
}
