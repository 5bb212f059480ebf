#include "media/sound/SoundData.h"

#include <mutex>
#include <thread>

#include "core/console/ConsoleBase.h"
#include "filesys/FileSysBase.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/SoundDataImplChoice.h"

namespace {

// Data waiting for their open, in queue order.
LinkedList<SoundData, 0> sPending;
// Implementations holding a library sound, least recently played first. The
// purge closes data while it walks, and a close leaves the list, hence the
// recursive lock.
LinkedList<SoundDataImpl, 0> sOpen;
std::recursive_mutex sOpenLock;
std::recursive_mutex sPurgeLock;
bool sbPurging = false;

bool IsDone(AudioOpenState state)
{
    return state == eAudioOpenReady || state == eAudioOpenError || state == eAudioOpenPlaying;
}

} // namespace

// ---- implementations ----

SoundDataImpl::~SoundDataImpl()
{
    ReleaseSound();
}

AudioSoundHandle SoundDataImpl::WaitUntilReady()
{
    AudioBackend* system = FmodAudio::GetSystem();
    if (!mSound || !system)
        return 0;
    AudioOpenState state = eAudioOpenReady;
    if (system->GetOpenState(mSound, &state) != eAudioOk)
        return 0;
    // The layer's opens finish in its own update: a sound still opening is
    // not ready this frame, rather than a wait that could never end here.
    if (state == eAudioOpenReady || state == eAudioOpenPlaying) {
        mpOwner->mbFailureShown = false;
        return mSound;
    }
    if (state == eAudioOpenError) {
        if (!mpOwner->mbFailureShown)
            ConsolePrintf(0, "Sound",
                          "SoundDataFmodImpl::Open: Failed to create %s (the sound library could not open it)\n",
                          mpOwner->mName.c_str());
        mpOwner->mbFailureShown = true;
        ReleaseSound();
    }
    return 0;
}

void SoundDataImpl::SetSound(AudioSoundHandle sound)
{
    std::lock_guard<std::recursive_mutex> lock(sOpenLock);
    if (!sound)
        return;
    mSound = sound;
    sOpen.PushBack(this);
}

void SoundDataImpl::ReleaseSound()
{
    if (!mSound)
        return;
    std::lock_guard<std::recursive_mutex> lock(sOpenLock);
    sOpen.Remove(this);
    if (AudioBackend* system = FmodAudio::GetSystem())
        system->ReleaseSound(mSound);
    mSound = 0;
}

void SoundDataImpl::FinishOpen(const char* where, const String& name, AudioSoundHandle sound, const char* error)
{
    if (!sound && !mpOwner->mbFailureShown)
        ConsolePrintf(0, "Sound", "%s: Failed to create %s (%s)\n", where, name.c_str(), error ? error : "no sound");
    // A stream's open ends on the loader: only its ready state (below) says
    // that a failure shown before is over.
    AudioBackend* system = FmodAudio::GetSystem();
    if (!sound || !system || !system->IsStream(sound))
        mpOwner->mbFailureShown = !sound;
    SetSound(sound);
}

void SoundDataImpl::WaitForStreamOpen()
{
    AudioBackend* system = FmodAudio::GetSystem();
    if (!mSound || !system || !system->IsStream(mSound))
        return;
    // The loader thread always finishes an open (a header read), so this
    // ends; an open of the layer's own finishes only in its update and is
    // never waited for.
    AudioOpenState state = eAudioOpenLoading;
    while (system->GetOpenState(mSound, &state) == eAudioOk && state == eAudioOpenLoading)
        std::this_thread::yield();
}

float SoundDataImpl::GetLength()
{
    const AudioSoundHandle sound = WaitUntilReady();
    uint32_t milliseconds = 0;
    if (!sound || FmodAudio::GetSystem()->GetLength(sound, &milliseconds) != eAudioOk)
        return 0.0f;
    return float(milliseconds) / 1000.0f;
}

// ---- the data ----

SoundData::~SoundData()
{
    sPending.Remove(this);
    mFlags &= ~ePending;
    DestroyImpl();
    PurgeIdle(false);
}

void SoundData::DestroyImpl()
{
    if (!mpImpl)
        return;
    SoundDataImpl* impl = mpImpl;
    mpImpl = nullptr;
    impl->~SoundDataImpl();
}

void SoundData::Open()
{
    if (mpImpl) {
        mpImpl->WaitUntilReady();
        if (mpImpl->GetSound())
            return;
    } else {
        mpImpl = ConstructSoundDataImpl(mImplStorage, sizeof(mImplStorage), this, mName);
    }
    PurgeIdle(false);
    // An implementation whose earlier open failed opens again.
    ++mOpenCount;
    mpImpl->Open(mName, mFlags);
}

void SoundData::Close()
{
    if (mFlags & eKeepOpen)
        return;
    sPending.Remove(this);
    mFlags &= ~ePending;
    DestroyImpl();
    PurgeIdle(false);
}

float SoundData::GetLength(bool waitForOpen)
{
    if (mFlags & eLengthCached)
        return mCachedLength;
    Open();
    if (waitForOpen)
        mpImpl->WaitForStreamOpen();
    mCachedLength = mpImpl->GetLength();
    if (mCachedLength > 0.0f)
        mFlags |= eLengthCached;
    return mCachedLength;
}

AudioSoundHandle SoundData::GetSound(bool waitForOpen)
{
    Open();
    if (waitForOpen)
        mpImpl->WaitForStreamOpen();
    return mpImpl->WaitUntilReady();
}

void SoundData::SetLooping(bool looping)
{
    if (looping)
        mFlags |= eLooping;
    else
        mFlags &= ~eLooping;
    Open();
    if (AudioSoundHandle sound = mpImpl->GetSound())
        FmodAudio::GetSystem()->SetSoundLoopCount(sound, looping ? -1 : 0);
}

void SoundData::GetOpenState(AudioOpenState* state) const
{
    AudioBackend* system = FmodAudio::GetSystem();
    if (mpImpl && mpImpl->GetSound() && system)
        system->GetOpenState(mpImpl->GetSound(), state);
}

void SoundData::QueueOpen()
{
    if (mFlags & ePending)
        return;
    mFlags |= ePending;
    sPending.PushBack(this);
}

void SoundData::AddPlayer(Sound*)
{
    if (mpImpl && mpImpl->WaitUntilReady()) {
        std::lock_guard<std::recursive_mutex> lock(sOpenLock);
        sOpen.Remove(mpImpl);
        sOpen.PushBack(mpImpl);
    }
    ++mPlayerCount;
}

void SoundData::RemovePlayer(Sound*, bool voice)
{
    --mPlayerCount;
    if (mPlayerCount == 0 && voice)
        Close();
}

void SoundData::ReleaseIfIdle()
{
    if (mpImpl && mPlayerCount == 0 && !(mFlags & eSample))
        mpImpl->ReleaseSound();
}

String SoundData::FindSoundFile(const String& name)
{
    if (name.empty() || !FileSysBase::GetRoot())
        return String();
    if (FileSysBase::GetRoot()->ExistFile(name))
        return name;
    const size_t dot = name.rfind('.');
    const String base = dot == String::npos ? name : String(name.substr(0, dot));
    for (const char* extension : {"vox", "aud", "wav", "mid"}) {
        String candidate = base + "." + extension;
        if (FileSysBase::GetRoot()->ExistFile(candidate))
            return candidate;
    }
    return String();
}

void SoundData::ProcessPendingOpens()
{
    for (SoundData* data = sPending.GetHead(); data;) {
        SoundData* next = LinkedList<SoundData, 0>::Next(data);
        AudioOpenState state = AudioOpenState(-1);
        data->GetOpenState(&state);
        if (IsDone(state)) {
            data->mFlags &= ~ePending;
            sPending.Remove(data);
            data = next;
            continue;
        }
        if (int(state) != -1)
            return;
        // An open that failed has said so once; it leaves the queue rather
        // than read the whole file again every frame and hold up the opens
        // behind it. The next start that asks for the data tries again.
        const bool failedBefore = data->mbFailureShown;
        if (!failedBefore)
            data->Open();
        if (data->mpImpl && data->mpImpl->GetSound())
            return;
        data->mFlags &= ~ePending;
        sPending.Remove(data);
        if (!failedBefore)
            return;
        data = next;
    }
}

int SoundData::PurgeIdle(bool force)
{
    std::lock_guard<std::recursive_mutex> purge(sPurgeLock);
    if (sbPurging)
        return 0;
    sbPurging = true;
    const int before = FmodAudio::GetMemoryUsed();
    if (before > FmodAudio::kMemoryBudget || force) {
        std::lock_guard<std::recursive_mutex> lock(sOpenLock);
        for (SoundDataImpl* impl = sOpen.GetHead(); impl;) {
            SoundDataImpl* next = LinkedList<SoundDataImpl, 0>::Next(impl);
            SoundData* owner = impl->GetOwner();
            if (owner->mPlayerCount == 0) {
                owner->Close();
                if (!force && FmodAudio::GetMemoryUsed() < FmodAudio::kMemoryBudget)
                    break;
            }
            impl = next;
        }
    }
    sbPurging = false;
    return before - FmodAudio::GetMemoryUsed();
}

void SoundData::ReleaseAllSounds()
{
    std::lock_guard<std::recursive_mutex> lock(sOpenLock);
    while (SoundDataImpl* impl = sOpen.GetHead())
        impl->ReleaseSound();
}

int SoundData::GetPendingCount()
{
    return sPending.GetCount();
}

SoundDataImpl* SoundData::GetFirstOpen()
{
    return sOpen.GetHead();
}

SoundDataImpl* SoundData::GetNextOpen(SoundDataImpl* impl)
{
    return LinkedList<SoundDataImpl, 0>::Next(impl);
}
