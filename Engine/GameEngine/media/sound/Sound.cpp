/*
 * Ties each sound to a library channel and keeps that channel in step with a playback controller.
 * UpdateAll walks the global list and calls UpdateOrStop: Update starts a channel once the
 * controller's time is in range, then corrects its volume, pitch, position and pause state, or
 * stops it. The channel callback only sets flags under the sound lock, and the next UpdateOrStop
 * acts on them. Sounds playing the same data share its play id, flags and player count, which
 * Start and StopChannel must change in pairs. The controller's completion releases the data and
 * lets the controller go.
 */
#include "media/sound/Sound.h"

#include <cmath>
#include <mutex>

#include "animation/controllers/PlaybackController.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/ComputedValue.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/SoundData.h"
#include "media/sound/SoundReverbPreset.h"
#include "propertyset/CountedMethod1.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

using PC = PlaybackController;
using CompletionCallback = Method1<Sound, PlaybackController, Ptr<Sound>>;

LinkedList<Sound, 0> sSounds;

// Recursive, so a callback raised inside a library call can take the lock again on a thread that
// already holds it.
std::recursive_mutex& SoundLock()
{
    return FmodAudio::GetSoundLock();
}

// Only "not ready" counts as a failure, because it is worth another try. Update then returns with
// eTimeChanged still set, so the next frame repeats the step; other errors are passed over.
bool Failed(AudioResult result)
{
    return result == eAudioErrNotReady;
}

} // namespace

bool FloatDiffers(float a, float b)
{
    return a < b - 1e-6f || a > b + 1e-6f;
}

Sound::Sound()
{
    sSounds.PushBack(this);
}

// Release comes first because it reads the controller's voice flag to decide whether to close the
// data.
Sound::~Sound()
{
    Release();
    ForgetController();
    sSounds.Remove(this);
}

Sound* Sound::GetFirst()
{
    return sSounds.GetHead();
}

Sound* Sound::GetNext(Sound* sound)
{
    return LinkedList<Sound, 0>::Next(sound);
}

int Sound::GetCount()
{
    return sSounds.GetCount();
}

SoundData* Sound::ResolveData() const
{
    return mhSoundData.GetObject();
}

void Sound::SetSoundData(const Handle<SoundData>& data)
{
    // The lock count follows the handle: one off the old record before the handle changes, one on
    // the new record after. Setting the same handle again leaves its count as it was.
    if (HandleObjectInfo* old = mhSoundData.GetHandleObjectInfo())
        old->ModifyLockCount(-1);
    mhSoundData = data;
    if (HandleObjectInfo* record = mhSoundData.GetHandleObjectInfo())
        record->ModifyLockCount(1);
    if (SoundData* resolved = ResolveData())
        resolved->QueueOpen();
}

void Sound::SetPlaybackController(const Ptr<PlaybackController>& controller)
{
    // The old controller loses its callback first; otherwise its completion would still release
    // this sound. It also keeps a controller that is set twice from calling back twice.
    ForgetController();
    mpController = controller;
    if (mpController)
        mpController->mCompletionCallbacks.Add(new CompletionCallback(Ptr<Sound>(this), &Sound::OnControllerCompleted));
    SetupChannel();
}

// Takes this sound's completion callback off its controller and lets the
// controller go.
void Sound::ForgetController()
{
    if (!mpController)
        return;
    // The callback that was added is not stored, so an equal one is built to find it by
    // comparison.
    const CompletionCallback mine(Ptr<Sound>(this), &Sound::OnControllerCompleted);
    Callbacks& callbacks = mpController->mCompletionCallbacks;
    for (FunctionBase* callback = callbacks.GetHead(); callback; callback = Callbacks::Next(callback)) {
        if (callback->IsEqual(&mine)) {
            // The loop ends here because the deleted node can no longer lead to the next one.
            callbacks.Delete(callback);
            break;
        }
    }
    mpController.reset();
}

// The first matching flag wins: voice, then music, then ambient. A sound with both the voice and
// music flags goes to the voice group, and one without a controller to the sound effects.
AudioGroupHandle Sound::ChooseGroup() const
{
    const uint32_t flags = mpController ? mpController->mFlags : 0;
    if (flags & PC::eVoice)
        return FmodAudio::GetGroup(FmodAudio::eVoice);
    if (flags & PC::eMusic)
        return FmodAudio::GetGroup(FmodAudio::eMusic);
    if (flags & PC::eAmbient)
        return FmodAudio::GetGroup(FmodAudio::eAmbient);
    return FmodAudio::GetGroup(FmodAudio::eSoundEffects);
}

// The caller must have checked the controller, the channel and the audio system, as SetupChannel
// does. Music and ambient sounds get no reverb, and other sounds follow their scene.
void Sound::ApplyReverb()
{
    const uint32_t flags = mpController->mFlags;
    bool enabled = true;
    float scale = 1.0f;
    if (flags & (PC::eMusic | PC::eAmbient)) {
        enabled = false;
    } else if (Scene* scene = mpController->GetScene()) {
        Ptr<Agent> agent = scene->GetSceneAgent();
        Handle<PropertySet> props = agent ? agent->GetAgentProps() : Handle<PropertySet>();
        // Without loaded agent properties the defaults stand: reverb on at scale 1.
        PropertySet* set = props.IsLoaded() ? props.GetObject() : nullptr;
        if (set) {
            SoundReverbPreset preset;
            if (const SoundReverbPreset* found =
                    set->GetKeyValuePtr<SoundReverbPreset>(Symbol("Scene Audio Reverb"), true))
                preset = *found;
            if (const float* found = set->GetKeyValuePtr<float>(Symbol("Scene Audio Reverb Scale"), true))
                scale = *found;
            enabled = preset.mPreset != -1;
        }
    } else {
        // Outside any scene only voices keep the reverb.
        enabled = (flags & PC::eVoice) != 0;
    }
    if (!enabled)
        scale = 0.0f;
    // Scale 1 sets 0 mB, scale 0.5 sets -5000, and a disabled reverb -10000.
    FmodAudio::GetSystem()->SetReverbRoom(mChannel, int((1.0f - scale) * -10000.0f));
}

// Does nothing until the controller, the channel and the audio system are all there, so it is
// called both when the controller is set and when a channel has started.
void Sound::SetupChannel()
{
    AudioBackend* system = FmodAudio::GetSystem();
    if (!mpController || !mChannel || !system)
        return;
    // Kept because StopChannel needs it later: a looping sound has no last half second to play
    // out.
    mbLooping = (mpController->mFlags & PC::eLooping) != 0;
    system->SetLoopCount(mChannel, mbLooping ? -1 : 0);
    if (SoundData* data = ResolveData())
        data->SetLooping(mbLooping);
    system->SetChannelGroup(mChannel, ChooseGroup());
    ApplyReverb();
}

// Gets a channel if the data, the controller and the play order allow it. A refusal is silent and
// leaves mChannel 0, which the caller has to check.
void Sound::Start()
{
    std::lock_guard<std::recursive_mutex> lock(SoundLock());
    SoundData* data = ResolveData();
    AudioBackend* system = FmodAudio::GetSystem();
    if (data)
        data->Open();
    if (mChannel) {
        SetupChannel();
        return;
    }
    if (!data || !system || !mpController)
        return;
    // The data remembers the id of its latest play. If sound A started with id 0 and sound B then
    // took id 1, A cannot start again while B is current; once B stops, the id returns to -1 and A
    // may.
    if (mPlayId > -1 && data->mCurrentPlayId >= mPlayId)
        return;
    // A voice whose single start played to its end does not start again. One that only went
    // virtual still may, since that leaves mbEnded false.
    if ((mpController->mFlags & PC::eVoice) && mStartCount == 1 && mbEnded)
        return;
    // Beyond the channel count a sound waits for a free one rather than
    // taking the channel of another that plays.
    if (!system->HasFreeChannel())
        return;
    if (const AudioSoundHandle sound = data->GetSound(false)) {
        // The id is given once, at the first attempt that gets this far, and kept for later
        // starts.
        if (mPlayId == -1)
            mPlayId = data->mCurrentPlayId + 1;
        data->mFlags |= SoundData::eKeepOpen;
        data->SetLooping((mpController->mFlags & PC::eLooping) != 0);
        AudioChannelHandle channel = 0;
        if (system->PlaySound(sound, true, &channel) == eAudioErrNotReady)
            return;
        data->mFlags &= ~SoundData::eKeepOpen;
        if (!channel)
            return;
        mChannel = channel;
        ++mStartCount;
        // Paired with RemovePlayer in StopChannel.
        data->AddPlayer(this);
        data->mCurrentPlayId = mPlayId;
        // Set before the callback, which gets the sound from the user data and ignores events
        // without it.
        system->SetUserData(mChannel, this);
        system->SetCallback(mChannel, &ChannelCallback);
    }
    if (mChannel)
        SetupChannel();
}

// Only notes what happened and leaves the channel alone; the next UpdateOrStop does the stopping.
// A normal end sets both flags, while going virtual (argument 1) sets only mbFinished.
AudioResult Sound::ChannelCallback(AudioChannelHandle, void* userData, AudioChannelEvent event, int argument)
{
    std::lock_guard<std::recursive_mutex> lock(SoundLock());
    auto* sound = static_cast<Sound*>(userData);
    if (!sound)
        return eAudioOk;
    if (event == eAudioChannelEnd) {
        sound->mbEnded = true;
        sound->mbFinished = true;
    } else if (event == eAudioChannelVirtual && argument == 1) {
        sound->mbFinished = true;
    } else {
        return eAudioOk;
    }
    // Touching the data keeps its record in use.
    if (HandleObjectInfo* record = sound->mhSoundData.GetHandleObjectInfo())
        record->MarkDrawnThisFrame();
    return eAudioOk;
}

float Sound::GetPosition() const
{
    uint32_t milliseconds = 0;
    AudioBackend* system = FmodAudio::GetSystem();
    if (!mChannel || !system || system->GetPosition(mChannel, &milliseconds) != eAudioOk)
        return 0.0f;
    return float(milliseconds) / 1000.0f;
}

void Sound::SetPaused(bool paused)
{
    if (mChannel && FmodAudio::GetSystem())
        FmodAudio::GetSystem()->SetPaused(mChannel, paused);
}

// Needs a channel and an audio system. Negative times and NaN become 0 before the cast to
// unsigned, and 1.25 s becomes 1250 ms. False means only that the library was not ready.
bool Sound::SeekTo(float seconds)
{
    const float milliseconds = std::fmax(0.0f, seconds * 1000.0f);
    return !Failed(FmodAudio::GetSystem()->SetPosition(mChannel, uint32_t(milliseconds)));
}

// Beyond the channel count most sounds wait, every frame. One whose data is
// open and whose time is where it could start would only find no channel:
// whatever its volume, its update would change nothing, so it is told apart
// before the volume is worked out.
bool Sound::WaitsForAChannel(SoundData& data, const PlaybackController& controller, AudioBackend& system)
{
    if (system.HasFreeChannel() || !data.GetImpl() || !data.GetImpl()->GetSound())
        return false;
    const float len = data.GetLength(false);
    if (len == 0.0f)
        return true;
    const float t = controller.mSampleTime;
    // The same window as in Update. Outside it Update must still run, because it clears
    // eTimeChanged there.
    return t >= 0.001f && t <= StartLimit(len);
}

void Sound::Update()
{
    SoundData* data = ResolveData();
    AudioBackend* system = FmodAudio::GetSystem();
    if (!mpController || !data || !system)
        return;
    PlaybackController& controller = *mpController;
    const uint32_t flags = controller.mFlags;
    if (!mChannel && !mbFinished && WaitsForAChannel(*data, controller, *system))
        return;

    float groupVolume = 1.0f;
    if (system->GetGroupVolume(ChooseGroup(), &groupVolume) != eAudioOk)
        groupVolume = 1.0f;
    // A muted group gives its channels back instead of playing them silently.
    if (groupVolume == 0.0f) {
        StopChannel();
        return;
    }

    float vol = controller.mEffectiveContribution;
    // Any contribution above 1e-7 plays a voice at full volume, unless the setting asks for the
    // contribution to count.
    if ((flags & PC::eVoice) && vol > 1e-7f && !FmodAudio::GetVoiceUsesContribution())
        vol = 1.0f;
    float rate = GameEngine::GetFrameTimer().GetTimeScale();
    if (Scene* scene = controller.GetScene())
        rate *= scene->GetTimeScale();
    // Near-frozen time counts as silence, so a time scale below 0.01 stops a running channel
    // further down and starts none.
    if (rate < 0.01f || vol < 0.01f)
        vol = 0.0f;

    const float t = controller.mSampleTime;
    if (!mChannel) {
        if (vol < 1e-6f)
            return;
        const float len = data->GetLength(false);
        if (len == 0.0f)
            return;
        // A 4 s sound can start from 0.001 to 3.5 s, a 0.4 s sound up to 0.34 s. Outside the
        // window the time change is dropped, so that a later start does not seek because of it.
        if (!(t >= 0.001f && t <= StartLimit(len))) {
            controller.mFlags &= ~PC::eTimeChanged;
            return;
        }
        // Start would find no channel and, its data being open, do nothing:
        // the many sounds waiting beyond the channel count cost no more.
        if (!system->HasFreeChannel() && data->GetImpl() && data->GetImpl()->GetSound())
            return;
        Start();
        if (!mChannel)
            return;
        // If the seek is not ready, the channel stays and the flag stays set, so the next frame
        // seeks again in the branch for running channels.
        if ((controller.mFlags & PC::eTimeChanged) && !SeekTo(t))
            return;
        if (Failed(system->SetVolume(mChannel, vol)))
            return;
        // The pause state comes after the position and the volume, so the channel is not let run
        // before both are in place.
        system->SetPaused(mChannel, !controller.IsActive());
        controller.mFlags &= ~PC::eTimeChanged;
        return;
    }

    // Starts as a value that is no valid state, so a query that writes nothing counts as not
    // ready.
    AudioOpenState state = AudioOpenState(-1);
    data->GetOpenState(&state);
    if (state != eAudioOpenReady && state != eAudioOpenPlaying)
        return;
    const float len = data->GetLength(false);
    // A looping controller's time in the last millisecond is the loop about
    // to wrap, which the channel does by itself: stopping it there would
    // start it again a frame later, with a gap, once a loop.
    const bool wrapping = (flags & PC::eLooping) && t > len - 0.001f && t <= len;
    // With a length of 2 s, a time of 1.9995 stops a plain sound but not a looping one.
    if (!(t >= 0.0f && (t <= len - 0.001f || wrapping))) {
        StopChannel();
        return;
    }
    // An explicit jump is followed however small it is, without the drift test below. Pitch and
    // pause state wait for the next frame.
    if (controller.mFlags & PC::eTimeChanged) {
        if (!(flags & PC::eNoTimeSync) && !SeekTo(t))
            return;
        if (Failed(system->SetVolume(mChannel, vol)))
            return;
        controller.mFlags &= ~PC::eTimeChanged;
        return;
    }
    // A paused controller keeps its channel, so playback resumes where it stood.
    if (!controller.IsActive() || controller.IsPaused()) {
        system->SetPaused(mChannel, true);
        controller.mFlags &= ~PC::eTimeChanged;
        return;
    }

    const float pos = GetPosition();
    const float drift = std::fabs(t - pos);
    if (mpPitchValue) {
        ComputedValue<float> pitch;
        const float full = 1.0f;
        mpPitchValue->ComputeValue(&pitch, t, &full);
        // Moves mPitch towards the curve by the contribution, then adds the additive part: from
        // 1.0 with value 1.5, contribution 0.5 and nothing additive it becomes 1.25. The result is
        // the starting point of the next frame.
        mPitch = mPitch + (pitch.mValue - mPitch) * pitch.mContribution + pitch.mAdditiveValue;
    }
    float frequency = 0.0f;
    if (AudioSoundHandle sound = data->GetImpl() ? data->GetImpl()->GetSound() : 0;
        sound && system->GetDefaultFrequency(sound, &frequency) == eAudioOk)
        system->SetFrequency(mChannel, frequency * mPitch);

    // Smaller drift is left alone, because a seek can be heard.
    bool seek = vol > 0.0f && drift > 0.5f;
    // A loop that wrapped is not drift.
    if (seek && (flags & PC::eLooping) && ((pos >= len - 0.5f && pos <= len + 0.5f) || (t >= 0.0f && t <= 0.5f)))
        seek = false;
    // A pitched channel runs at its own speed and drifts by design; seeking would pull it back
    // again and again. Voices are not corrected either.
    if ((flags & (PC::eVoice | PC::eNoTimeSync)) || FloatDiffers(mPitch, 1.0f))
        seek = false;

    // Volumes below 0.01 were set to 0 above, so they all end here and free the channel.
    if (vol < 0.001f) {
        StopChannel();
        return;
    }
    if (Failed(system->SetVolume(mChannel, vol)))
        return;
    if (seek && !SeekTo(t))
        return;
    if (mChannel)
        system->SetPaused(mChannel, false);
    controller.mFlags &= ~PC::eTimeChanged;
}

// Lets go of the channel and undoes what Start did to the data. Without a channel it only clears
// mbFinished, so the next UpdateOrStop goes back to Update.
void Sound::StopChannel()
{
    std::lock_guard<std::recursive_mutex> lock(SoundLock());
    mbFinished = false;
    AudioBackend* system = FmodAudio::GetSystem();
    if (!mChannel)
        return;
    bool playing = false;
    // A missing audio system counts as an invalid handle, which also keeps the block below from
    // using the null pointer.
    const AudioResult result = system ? system->IsPlaying(mChannel, &playing) : eAudioErrInvalidHandle;
    bool ending = !playing;
    SoundData* data = ResolveData();
    // A stolen or invalid handle is no longer this sound's channel, so it is not touched.
    if (result != eAudioErrChannelStolen && result != eAudioErrInvalidHandle) {
        const float pos = playing ? GetPosition() : 0.0f;
        // Removed before the stop, so that neither this stop nor the end of a tail reaches the
        // sound and marks it as ended.
        system->SetCallback(mChannel, nullptr);
        const float len = data ? data->GetLength(false) : 0.0f;
        // A 3 s sound at 2.7 s plays on; at 2.0 s it is cut.
        if (playing && !mbLooping && len - pos < 0.5f)
            ending = true; // the last half second plays out
        else if (playing)
            system->Stop(mChannel);
    }
    if (data) {
        // Only the current player resets the id; an older sound must not clear the id of a newer
        // one.
        if (data->mCurrentPlayId == mPlayId)
            data->mCurrentPlayId = -1;
        const bool voice = mpController && (mpController->mFlags & PC::eVoice);
        const bool tail = playing && ending;
        const uint32_t kept = data->mFlags & SoundData::eKeepOpen;
        // While a tail still sounds, eKeepOpen is raised just around RemovePlayer, then put back
        // to what it was, set or clear.
        if (tail)
            data->mFlags |= SoundData::eKeepOpen;
        data->RemovePlayer(this, voice);
        if (tail)
            data->mFlags = (data->mFlags & ~SoundData::eKeepOpen) | kept;
    }
    // The handle is dropped even if the tail plays on, so the sound can take a new channel.
    mChannel = 0;
}

void Sound::UpdateOrStop()
{
    if (mbFinished)
        StopChannel();
    else
        Update();
}

// A second call, such as the destructor's after a completion, finds no channel and a cleared
// handle. The controller stays, for ForgetController to drop.
void Sound::Release()
{
    StopChannel();
    if (SoundData* data = ResolveData()) {
        data->ReleaseIfIdle();
        // The data of a voice is closed as soon as its last player is gone; other data is left to
        // ReleaseIfIdle.
        if (mpController && (mpController->mFlags & PC::eVoice) && data->mPlayerCount == 0)
            data->Close();
    }
    // The lock is taken off while the handle still leads to its record.
    if (HandleObjectInfo* record = mhSoundData.GetHandleObjectInfo())
        record->ModifyLockCount(-1);
    mhSoundData.Clear();
    // The curves belong to the chore, so the pointers go before the hold on it does.
    mpPitchValue = nullptr;
    mpPanValue = nullptr;
    mValuesChore.Release();
}

void Sound::SetChoreValues(Chore* chore, AnimationValueInterfaceBase* pitch, AnimationValueInterfaceBase* pan)
{
    // Held before the pointers are stored, so the curves cannot go away under them.
    mValuesChore.Hold(chore);
    mpPitchValue = pitch;
    mpPanValue = pan;
}

// Release has to come first, as it still reads the controller's flags.
void Sound::OnControllerCompleted(PlaybackController*)
{
    Release();
    ForgetController();
}

// The next sound is read after the update, so an update must not destroy or unlink the sound it
// runs on.
void Sound::UpdateAll()
{
    for (Sound* sound = sSounds.GetHead(); sound; sound = LinkedList<Sound, 0>::Next(sound))
        sound->UpdateOrStop();
}

// Gives up the channels only: the sounds stay in the list, and a later UpdateAll could start them
// again.
void Sound::StopAll()
{
    for (Sound* sound = sSounds.GetHead(); sound; sound = LinkedList<Sound, 0>::Next(sound))
        sound->StopChannel();
}
