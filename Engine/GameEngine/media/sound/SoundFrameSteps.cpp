/*
 * Forwards each step to Sound and SoundData; queued opens run before the purge, and StopAll before
 * the data's release.
 */
#include "media/sound/SoundFrameSteps.h"

#include "media/sound/Sound.h"
#include "media/sound/SoundData.h"

void SoundFrameSteps::ProcessSoundData(bool forcePurge)
{
    SoundData::ProcessPendingOpens();
    SoundData::PurgeIdle(forcePurge);
}

void SoundFrameSteps::UpdateSounds()
{
    Sound::UpdateAll();
}

void SoundFrameSteps::ReleaseAll()
{
    Sound::StopAll();
    SoundData::ReleaseAllSounds();
}
