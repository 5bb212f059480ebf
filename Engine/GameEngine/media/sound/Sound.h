#pragma once

#include <cstdint>

#include "animation/chores/ChoreHold.h"
#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "meta/MetaClassDescription.h"
#include "Platform/audio/AudioTypes.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class AnimationValueInterfaceBase;
class AudioBackend;
class Chore;
class PlaybackController;
class SoundData;

// One playing instance of a sound resource, driven by a playback controller:
// the controller's time, contribution, pause state and flags decide when the
// sound starts, where it plays, how loud, in which channel group and with how
// much reverb. It holds at most one library channel at a time, is attached to
// its controller as object data, and is released when the controller
// completes. Every sound stands in one list the sound system updates once a
// frame. Main thread only; start, stop and the channel callback also hold the
// sound lock.
class Sound : public ListNode<Sound, 0> {
public:
    Sound();
    ~Sound();
    // A copy would share the channel and stop it twice.
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Moves the lock to the new record, then queues the data's open.
    void SetSoundData(const Handle<SoundData>& data);
    // Takes a reference, hears the controller's completion, sets the channel up.
    void SetPlaybackController(const Ptr<PlaybackController>& controller);
    // The pitch and pan curves of the chore resource that plays the sound.
    // They belong to the chore, which the sound holds (ChoreHold: kept
    // loaded, its curves not removed) until it lets go of them at its
    // release; null `chore` (a resource outside any chore) holds nothing.
    void SetChoreValues(Chore* chore, AnimationValueInterfaceBase* pitch, AnimationValueInterfaceBase* pan);
    void SetPitch(float pitch) { mPitch = pitch; }

    void SetupChannel();
    void Start();
    // Once a frame, from the sound system.
    void Update();
    void StopChannel();
    void UpdateOrStop();
    void Release();
    void OnControllerCompleted(PlaybackController* controller);
    // Seconds; 0 without a channel.
    float GetPosition() const;
    void SetPaused(bool paused);

    AudioChannelHandle GetChannel() const { return mChannel; }
    PlaybackController* GetController() const { return mpController.get(); }
    const Handle<SoundData>& GetSoundData() const { return mhSoundData; }
    int32_t GetPlayId() const { return mPlayId; }
    int32_t GetStartCount() const { return mStartCount; }
    float GetPitch() const { return mPitch; }
    bool IsFinished() const { return mbFinished; }
    bool HasEnded() const { return mbEnded; }

    // The list of sounds, in creation order.
    static Sound* GetFirst();
    static Sound* GetNext(Sound* sound);
    static int GetCount();
    // Every sound updated, or stopped once its channel finished.
    static void UpdateAll();
    // Every channel let go before the library closes.
    static void StopAll();

    static const char* GetMetaTypeName() { return "Sound"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    // PlayOnAgent (3) of SoundData: a sound for the chore's current resource,
    // on its controller (userData the chore agent instance).
    static MetaOpResult PlayOnAgent(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData);

private:
    static AudioResult ChannelCallback(AudioChannelHandle channel, void* userData, AudioChannelEvent event,
                                       int argument);
    // The channel group of the controller's flags.
    AudioGroupHandle ChooseGroup() const;
    // No channel to start in, and starting would be all the update did.
    static bool WaitsForAChannel(SoundData& data, const PlaybackController& controller, AudioBackend& system);
    // The latest time worth starting at: too close to the end otherwise.
    static float StartLimit(float length) { return length > 1.0f ? length - 0.5f : length * 0.85f; }
    void ApplyReverb();
    bool SeekTo(float seconds);
    SoundData* ResolveData() const;
    void ForgetController();

    Ptr<PlaybackController> mpController;
    Handle<SoundData> mhSoundData;
    AudioChannelHandle mChannel = 0;
    float mPitch = 1.0f;
    int32_t mPlayId = -1;
    int32_t mStartCount = 0;
    bool mbFinished = false;
    bool mbEnded = false;
    bool mbLooping = false;
    ChoreHold mValuesChore;
    AnimationValueInterfaceBase* mpPitchValue = nullptr;
    // Kept with the sound, applied nowhere: the channel's pan stays centred.
    AnimationValueInterfaceBase* mpPanValue = nullptr;
};

// True when a and b differ by more than 1e-6.
bool FloatDiffers(float a, float b);
