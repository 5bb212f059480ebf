#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/audio/AudioStream.h"
#include "Platform/audio/AudioTypes.h"

// One streamed sound as the main thread and the loader thread share it. The
// loader owns the reader; the chunks pass between them under the lock: the
// loader fills a free chunk outside the lock and hands it over as ready, the
// main thread gives a ready chunk to its voice and frees it. Both hold the
// stream by a shared pointer, so a sound released while the loader decodes
// frees nothing the loader still uses: the last holder frees it.
class AudioStream {
public:
    static constexpr int kChunks = 4;
    static constexpr int kChunkFrames = 8192;
    // Bytes of chunk memory a stream takes from the pool, whatever it plays.
    static constexpr uint32_t kChunkBytes = kChunkFrames * 2 * sizeof(int16_t);

    struct Chunk {
        int16_t* mpData = nullptr;
        int mFrames = 0;
        // Its first frame within the pass.
        uint64_t mStart = 0;
        // The pass ends with this chunk.
        bool mbPassEnd = false;
    };

    // `memory` holds kChunks * kChunkBytes; `free` gives it back.
    AudioStream(std::unique_ptr<AudioStreamReader> reader, void* memory, void (*free)(void*, void*), void* owner);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // ---- main thread ----
    AudioOpenState GetState() const { return mState.load(std::memory_order_acquire); }
    // Valid once the state is ready.
    const AudioStreamFormat& GetFormat() const { return mFormat; }
    // Drops what was decoded and starts again at `frame` with `loops` more
    // passes to follow (-1 for ever).
    void Restart(uint64_t frame, int loops);
    void SetLoops(int loops);
    // The next decoded chunk, copied out by `take` before it is freed; false
    // when none is ready.
    template <class Take>
    bool TakeReady(Take&& take)
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mReadyCount == 0)
            return false;
        const int index = mReady[mReadyHead];
        mReadyHead = (mReadyHead + 1) % kChunks;
        --mReadyCount;
        take(mChunks[index]);
        mFree[mFreeCount++] = index;
        return true;
    }
    // The reader has given its last frame (or failed) and every chunk is taken.
    bool IsDrained() const;
    // The stream is no one's any more: the loader stops working on it.
    void Abandon() { mbAbandoned.store(true, std::memory_order_release); }

    // ---- loader thread ----
    // Opens, seeks, decodes into every free chunk; true when it did work.
    bool Service();
    bool IsAbandoned() const { return mbAbandoned.load(std::memory_order_acquire); }

private:
    void DecodeInto(Chunk& chunk, uint64_t position, bool* passEnd, bool* failed);

    std::unique_ptr<AudioStreamReader> mpReader;
    void* mpMemory;
    void (*mpFreeMemory)(void*, void*);
    void* mpOwner;
    std::atomic<AudioOpenState> mState{eAudioOpenLoading};
    std::atomic<bool> mbAbandoned{false};
    AudioStreamFormat mFormat;

    mutable std::mutex mLock;
    Chunk mChunks[kChunks];
    int mReady[kChunks] = {};
    int mReadyHead = 0;
    int mReadyCount = 0;
    int mFree[kChunks] = {};
    int mFreeCount = 0;
    // Where the loader reads next, and whether it has read its last.
    uint64_t mPosition = 0;
    bool mbEnded = false;
    // It ended on damaged data or a failed open or seek, not at a pass's end.
    bool mbFailed = false;
    int mLoops = 0;
    // A restart asked for and not yet done by the loader; each bumps the
    // serial, so a chunk decoded across it is thrown away.
    bool mbSeek = false;
    uint64_t mSeekFrame = 0;
    uint32_t mSerial = 0;
};

// The thread that opens and decodes every stream of one backend.
class AudioStreamLoader {
public:
    AudioStreamLoader() = default;
    ~AudioStreamLoader() { Stop(); }
    AudioStreamLoader(const AudioStreamLoader&) = delete;
    AudioStreamLoader& operator=(const AudioStreamLoader&) = delete;

    // Starts the thread on the first stream.
    void Add(std::shared_ptr<AudioStream> stream);
    // Wakes the thread: a chunk was freed or a restart asked for.
    void Wake();
    // Waits until the thread has nothing left to do for now (tests and
    // benchmarks; a frame never calls it).
    void WaitIdle();
    // Joins the thread; the streams it held are let go.
    void Stop();

private:
    void Run();

    std::mutex mLock;
    std::condition_variable mWork;
    std::condition_variable mIdle;
    std::vector<std::shared_ptr<AudioStream>> mStreams;
    bool mbWake = false;
    bool mbBusy = false;
    bool mbStop = false;
    std::thread mThread;
};
