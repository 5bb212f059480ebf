/*
 * Gives libraries that hold only untyped handles access to sound data and playback. Most
 * operations go through DataOf, which checks the handle's type and fetches the object; a null from
 * it becomes each method's own failure value. AttachSoundToController builds a Sound around the
 * data and leaves it to the controller.
 */
#include "media/sound/SoundResources.h"

#include "animation/controllers/PlaybackController.h"
#include "containers/DCArray.h"
#include "media/sound/Sound.h"
#include "media/sound/SoundData.h"
#include "meta/ContainerDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/HandleBase.h"

namespace {

// The sound data the handle yields, loaded now when it can be.
SoundData* DataOf(const HandleBase& sound)
{
    // The cast below is unchecked, so a handle of another type has to be turned away first.
    if (sound.GetTypeDescription() != GetMetaClassDescription<SoundData>())
        return nullptr;
    return static_cast<SoundData*>(sound.GetObject());
}

} // namespace

MetaClassDescription* SoundResources::GetSoundDataDescription()
{
    return GetMetaClassDescription<SoundData>();
}

MetaClassDescription* SoundResources::GetSoundDataHandleDescription()
{
    return GetMetaClassDescription<Handle<SoundData>>();
}

MetaClassDescription* SoundResources::GetSoundDataHandleArrayDescription()
{
    return GetMetaClassDescription<DCArray<Handle<SoundData>>>();
}

float SoundResources::GetSoundLength(const HandleBase& sound)
{
    SoundData* data = DataOf(sound);
    return data ? data->GetLength() : -1.0f;
}

bool SoundResources::LoadSound(const HandleBase& sound)
{
    return DataOf(sound) != nullptr;
}

bool SoundResources::PreloadSound(const HandleBase& sound)
{
    SoundData* data = DataOf(sound);
    if (!data)
        return false;
    // The flags are set before Open, so that opening already sees a sample and not a forced
    // stream.
    data->mFlags = (data->mFlags | SoundData::eSample) & ~SoundData::eForceStream;
    data->Open();
    return true;
}

void SoundResources::CloseSound(const HandleBase& sound)
{
    // IsLoaded is asked before GetObject, so closing a sound does not first load it.
    if (sound.GetTypeDescription() == GetMetaClassDescription<SoundData>() && sound.IsLoaded())
        if (auto* data = static_cast<SoundData*>(sound.GetObject()))
            data->Close();
}

bool SoundResources::AttachSoundToController(const HandleBase& handle, PlaybackController& controller)
{
    SoundData* data = DataOf(handle);
    if (!data)
        return false;
    auto* sound = static_cast<Sound*>(GetMetaClassDescription<Sound>()->New());
    if (!sound)
        return false;
    sound->SetPlaybackController(Ptr<PlaybackController>(&controller));
    sound->SetSoundData(Handle<SoundData>(data->GetHandleObjectInfo()));
    // Once added, the sound belongs to the controller; if that is refused it is still ours and is
    // deleted through the description that created it.
    if (!controller.AddObjDataAnonymous<Sound>(sound)) {
        GetMetaClassDescription<Sound>()->Delete(sound);
        return false;
    }
    return true;
}
