#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/audio/AudioTypes.h"
#include "Platform/video/MovieFile.h"
#include "Platform/video/MoviePlanes.h"

class AudioBackend;

// Memory the decoder takes for its own staging (the sound's samples before
// the sound layer copies them). FFmpeg's frames and buffers are its own.
class MovieMemory {
public:
    virtual ~MovieMemory() = default;
    virtual void* Alloc(size_t size);
    virtual void Free(void* block);
};

// Where a movie's sound plays: a sound layer and the group its channel joins.
// A null backend leaves the movie silent.
struct MovieSoundOutput {
    AudioBackend* mpBackend = nullptr;
    AudioGroupHandle mGroup = 0;
};

// One open movie: the frames in order into caller-owned planes, timed by the
// decoder's own presentation clock, which moves only by Advance and not while
// paused, so a run on a fixed step shows the same frame at the same step on
// every machine. The movies it takes are ours: Matroska holding one FFV1 or
// VP9 video stream and at most one FLAC sound stream; anything else fails to
// open. Frames are numbered from 1; frame n is due at (n - 1) / fps seconds.
// Main thread only.
class MovieDecoder {
public:
    struct Info {
        int mWidth = 0;
        int mHeight = 0;
        // Half the picture, rounded up.
        int mChromaWidth = 0;
        int mChromaHeight = 0;
        bool mbAlpha = false;
        bool mbSound = false;
        int mFrameCount = 0;
        double mFramesPerSecond = 0.0;
        // Frames over rate, in seconds.
        double mDuration = 0.0;
        std::string mVideoCodec;
        std::string mSoundCodec;
        int mSoundRate = 0;
        int mSoundChannels = 0;

        // The size of a plane (MoviePlanes::Plane): Y and A the picture's,
        // cR and cB the chroma size.
        int PlaneWidth(int plane) const { return IsLuma(plane) ? mWidth : mChromaWidth; }
        int PlaneHeight(int plane) const { return IsLuma(plane) ? mHeight : mChromaHeight; }
        static bool IsLuma(int plane) { return plane == MoviePlanes::eY || plane == MoviePlanes::eA; }
    };

    // The volume at which the sound plays as it was made.
    static constexpr int kUnityVolume = 32768;
    static constexpr int kMaxVolume = 65536;

    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Reads the whole file once (frames counted, the sound decoded and handed
    // to `sound`), then stands before frame 1, paused. False, closed, with the
    // reason in GetError, for anything that is not one of our movies or whose
    // first frame does not decode. The file must outlive the open movie.
    bool Open(MovieFile& file, const MovieSoundOutput& sound = {}, MovieMemory* memory = nullptr);
    void Close();
    bool IsOpen() const { return mpImpl != nullptr; }
    const Info& GetInfo() const { return mInfo; }
    const std::string& GetError() const { return mError; }

    // ---- the presentation clock ----
    // Nothing while paused or for a negative or non-finite step.
    void Advance(double seconds);
    double GetClock() const { return mClock; }
    // True while the next frame is not due yet, and while paused.
    bool Wait() const;
    // After DoFrame: true when the frame after it is due already, so the one
    // just decoded would be shown late.
    bool ShouldSkip() const;

    // ---- frames ----
    // Decodes the next frame into `planes` (the A plane only for a movie with
    // alpha). False when the frame did not decode: HasReadError is then set,
    // the frame is lost and the planes may hold a partial picture.
    bool DoFrame(const MoviePlanes& planes);
    // Moves on past the frame decoded last; past the last frame the next
    // DoFrame starts over at frame 1 (its sound too) and the clock goes back
    // by the movie's duration.
    void NextFrame();
    // The frame decoded last, 0 before the first.
    int GetCurrentFrame() const { return mCurrent; }
    int GetFrameCount() const { return mInfo.mFrameCount; }
    bool HasReadError() const { return mbReadError; }

    // ---- playing ----
    void Pause(bool pause);
    bool IsPaused() const { return mbPaused; }
    // 0 .. kMaxVolume, kUnityVolume as made; values outside are clamped.
    void SetVolume(int volume);
    int GetVolume() const { return mVolume; }
    // The sound's channel, 0 for a silent movie (tests).
    AudioChannelHandle GetSoundChannel() const { return mChannel; }

private:
    struct Impl;

    bool Fail(const std::string& why);
    bool Rewind();
    void StartSound();

    std::unique_ptr<Impl> mpImpl;
    Info mInfo;
    std::string mError;
    MovieSoundOutput mSound;
    AudioSoundHandle mSoundHandle = 0;
    AudioChannelHandle mChannel = 0;
    double mClock = 0.0;
    int mCurrent = 0;
    int mNext = 1;
    int mVolume = kUnityVolume;
    bool mbPaused = true;
    bool mbReadError = false;
};
