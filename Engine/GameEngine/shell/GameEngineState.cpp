/*
 * Keeps process-wide engine state and passes its changes on to the platform, movies, sound and
 * animation. Reset codes, user bits and the sub-project index share the word sFlags, so each
 * setter must leave the others' bits alone. Names are cut to fit fixed buffers, and timed text
 * settings fall back to defaults when unusable.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "meta/PerfCounter.h"
#include "resource/ObjCacheMgr.h"
#include "resource/seams/MovieSeam.h"
#include "shell/clock/CpuClock.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/seams/AnimationSeam.h"
#include "shell/seams/SoundSeam.h"

namespace {

// Made at static initialization and never deleted: counters stay in their
// list until the process ends, whatever order static objects go in.
PerfCounter* const sRootPerfCounter = new PerfCounter("top");

} // namespace

PerfCounter& GameEngine::GetRootPerfCounter()
{
    return *sRootPerfCounter;
}

void GameEngine::SetResetCode(uint32_t bits, bool replace)
{
    // Replacing clears only the reset code bits first; otherwise the new bits are added to those
    // already set. The bits are not masked here, so callers must stay within kResetCodeMask.
    sFlags = replace ? (sFlags & ~kResetCodeMask) | bits : sFlags | bits;
}

void GameEngine::SetResetUserBit(int n, bool on)
{
    if (n < 0 || n >= kUserBitCount)
        return;
    const uint32_t bit = 1u << (n + kUserBitShift);
    sFlags = on ? sFlags | bit : sFlags & ~bit;
}

bool GameEngine::SetSubProjectIndex(int index)
{
    if (index < 0 || uint32_t(index) > kSubProjectMask)
        return false;
    // The index sits unshifted in the lowest bits, which is why the mask is also its largest
    // value.
    sFlags = (sFlags & ~kSubProjectMask) | uint32_t(index);
    return true;
}

bool GameEngine::GetResetUserBit(int n)
{
    return n >= 0 && n < kUserBitCount && (sFlags & (1u << (n + kUserBitShift))) != 0;
}

void GameEngine::SetBusy(bool busy)
{
    Platform* platform = Platform::GetInstance();
    if (busy) {
        // Calls nest: true, true, false, false gives counts 1, 2, 1, 0, and the platform hears
        // only the first and the last.
        if (++sBusyCount <= 1 && platform)
            platform->SetBusy(true);
    } else {
        if (--sBusyCount == 0 && platform)
            platform->SetBusy(false);
    }
}

void GameEngine::SetSuspended(bool suspend)
{
    // Unlike SetBusy this does not nest: a single resume ends any number of suspends.
    if (suspend == sbSuspended)
        return;
    sbSuspended = suspend;
    MovieSeam& movies = MovieSeam::Get();
    SoundSeam& sound = SoundSeam::Get();
    if (suspend) {
        movies.PauseAll(true);
        sound.PauseAllSounds(true);
        sound.SetMasterMute(true);
        return;
    }
    movies.PauseAll(false);
    sound.PauseAllSounds(false);
    AnimationSeam::Get().SetFlagOnRootControllers(kResumedControllerFlag);
    // Unmuted only after sounds and controllers have been told to resume.
    sound.SetMasterMute(false);
    // Time stood still while suspended: measure from now on.
    CpuClock::Initialize();
    if (ObjCacheMgr* cache = ObjCacheMgr::GetGlobal())
        cache->RestartLoadingCallTiming();
    ObjCacheMgr::HoldFrameRender(kResumeRenderSkip);
}

// Text from scripts may be of any length: it is cut, never written past the buffer.
void GameEngine::CopyName(char* buffer, int size, const char* text)
{
    // One byte is kept for the terminator: with size 8, a text of 10 characters is cut to 7. The
    // size must be at least 1, since size - 1 is converted to an unsigned type. Null gives an
    // empty name.
    const size_t length = text ? std::min(std::strlen(text), static_cast<size_t>(size - 1)) : 0;
    if (length)
        std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

void GameEngine::SetGameName(const char* text)
{
    CopyName(sGameName, kGameNameSize, text);
}

void GameEngine::SetFriendlyName(const char* text)
{
    CopyName(sFriendlyName, kFriendlyNameSize, text);
}

void GameEngine::SetSaveDataGameName(const char* text)
{
    CopyName(sSaveDataGameName, kSaveDataGameNameSize, text);
}

void GameEngine::SetSaveDataComment(const char* text)
{
    CopyName(sSaveDataComment, kSaveDataCommentSize, text);
}

const char* GameEngine::GetFriendlyName()
{
    // Returns the static buffer itself, so a later set call changes the text behind the pointer.
    return sFriendlyName[0] ? sFriendlyName : sGameName;
}

EnginePref GameEngine::GetAudioLevelPref(AudioLevel level)
{
    // Indexed directly by level without a range check: entries must follow the order of
    // AudioLevel, and callers must pass a value below eAudioLevelCount.
    static constexpr EnginePref kPrefs[eAudioLevelCount] = {
        ePrefVolumeMaster,   ePrefVolumeVoice,   ePrefVolumeSound,   ePrefVolumeMusic,   ePrefVolumeAmbient,
        ePrefAudioMixMaster, ePrefAudioMixVoice, ePrefAudioMixSound, ePrefAudioMixMusic, ePrefAudioMixAmbient,
    };
    return kPrefs[level];
}

namespace {

// A length that is not a finite number of seconds, 0 or more, counts as
// absent: a timed text of NaN or negative length would never end.
float ReadTimedTextPref(EnginePref pref)
{
    const float fallback = kEnginePrefKeys[pref].mDefault;
    float value = fallback;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue<float>(GetEnginePrefKey(pref), value, 1);
    // A stored 0 is kept, while -1, infinity or NaN gives the default.
    return std::isfinite(value) && value >= 0.0f ? value : fallback;
}

} // namespace

float GameEngine::GetTimedTextMinSeconds()
{
    return ReadTimedTextPref(ePrefTimedTextMinSeconds);
}

float GameEngine::GetTimedTextSecondsPerLetter()
{
    return ReadTimedTextPref(ePrefTimedTextSecondsPerLetter);
}
