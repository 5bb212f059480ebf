#include "media/sound/SoundDataImplChoice.h"

#include <cctype>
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
    const char* ending = name.c_str() + dot + 1;
    size_t i = 0;
    for (; ending[i] && extension[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(ending[i])) != extension[i])
            return false;
    return !ending[i] && !extension[i];
}

} // namespace

SoundDataImpl* ConstructSoundDataImpl(void* storage, size_t size, SoundData* owner, const String& name)
{
    static_assert(sizeof(SoundDataFmodImpl) <= SoundData::kImplStorage, "the data's storage is too small");
    static_assert(sizeof(SoundDataVoxImpl) <= SoundData::kImplStorage, "the data's storage is too small");
    static_assert(sizeof(SoundDataAudImpl) <= SoundData::kImplStorage, "the data's storage is too small");
    (void)size;
    if (HasExtension(name, "vox"))
        return new (storage) SoundDataVoxImpl(owner);
    if (HasExtension(name, "aud"))
        return new (storage) SoundDataAudImpl(owner);
    return new (storage) SoundDataFmodImpl(owner);
}
