/*
 * Decodes streamed sounds ahead of playback on one background thread. Each stream cycles a fixed
 * set of chunks between a free list and a ready ring: Service takes a free chunk, decodes it
 * without the lock and queues it, and the playing side takes it and frees it again. Restart and
 * SetLoops leave a seek request under the stream's lock, which Service carries out before it
 * decodes further. The loader keeps calling Service on its streams until a whole round does no
 * work, then sleeps until Add, Wake or Stop.
 */
#include "Platform/audio/AudioStreamLoader.h"

#include <cstring>

namespace {

// Readers that answer this many empty reads in a row (a pass of no frames,
// looping for ever) end their stream rather than spin the loader.
constexpr int kMaxEmptyPasses = 2;

} // namespace

AudioStream::AudioStream(std::unique_ptr<AudioStreamReader> reader, void* memory, void (*free)(void*, void*),
                         void* owner)
    : mpReader(std::move(reader)), mpMemory(memory), mpFreeMemory(free), mpOwner(owner)
{
    auto* bytes = static_cast<uint8_t*>(memory);
    for (int i = 0; i < kChunks; ++i) {
        mChunks[i].mpData = reinterpret_cast<int16_t*>(bytes + size_t(i) * kChunkBytes);
        mFree[i] = i;
    }
    mFreeCount = kChunks;
}

AudioStream::~AudioStream()
{
    mpReader.reset();
    mpFreeMemory(mpOwner, mpMemory);
}

// Ready chunks go back to the free list at once; a chunk being decoded is in neither list, and the
// new serial makes Service return it.
void AudioStream::Restart(uint64_t frame, int loops)
{
    std::lock_guard<std::mutex> lock(mLock);
    while (mReadyCount > 0) {
        mFree[mFreeCount++] = mReady[mReadyHead];
        mReadyHead = (mReadyHead + 1) % kChunks;
        --mReadyCount;
    }
    mbSeek = true;
    mSeekFrame = frame;
    mLoops = loops;
    mbEnded = false;
    mbFailed = false;
    ++mSerial;
}

void AudioStream::SetLoops(int loops)
{
    std::lock_guard<std::mutex> lock(mLock);
    // Ended at the end of a pass and now asked to loop: the next pass follows.
    if (mbEnded && !mbFailed && !mbSeek && loops != 0) {
        mbEnded = false;
        mbSeek = true;
        mSeekFrame = 0;
        // The pass begun here uses up one loop: asked for 2, one starts now and 1 is left. A value
        // of -1 is kept as it is.
        if (loops > 0)
            --loops;
    }
    mLoops = loops;
}

bool AudioStream::IsDrained() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mbEnded && mReadyCount == 0 && !mbSeek;
}

// Fills one chunk with as many reads as it takes: after 5000 frames the next read asks for 3192.
// Frames read before an end or a failure stay in the chunk. A full chunk returns without looking
// for the end, so a pass of exactly 8192 frames reports it in a second, empty chunk.
void AudioStream::DecodeInto(Chunk& chunk, uint64_t position, bool* passEnd, bool* failed)
{
    const int channels = mFormat.mChannels;
    chunk.mStart = position;
    chunk.mFrames = 0;
    *passEnd = false;
    *failed = false;
    while (chunk.mFrames < kChunkFrames) {
        const int got =
            mpReader->Read(chunk.mpData + size_t(chunk.mFrames) * size_t(channels), kChunkFrames - chunk.mFrames);
        if (got < 0) {
            *failed = true;
            return;
        }
        if (got == 0) {
            *passEnd = true;
            return;
        }
        chunk.mFrames += got > kChunkFrames - chunk.mFrames ? kChunkFrames - chunk.mFrames : got;
    }
}

bool AudioStream::Service()
{
    if (GetState() == eAudioOpenLoading) {
        AudioStreamFormat format;
        const bool opened = mpReader->Open(&format) && format.mChannels >= 1 && format.mChannels <= 2 &&
                            format.mFrequency >= 1000 && format.mFrequency <= 192000;
        if (opened)
            mFormat = format;
        {
            std::lock_guard<std::mutex> lock(mLock);
            mbEnded = !opened;
            mbFailed = !opened;
        }
        // Release pairs with the acquire in GetState, so whoever sees ready also sees mFormat.
        mState.store(opened ? eAudioOpenReady : eAudioOpenError, std::memory_order_release);
        return true;
    }
    if (GetState() != eAudioOpenReady)
        return false;
    bool worked = false;
    int emptyPasses = 0;
    while (!IsAbandoned()) {
        std::unique_lock<std::mutex> lock(mLock);
        if (mbSeek) {
            mbSeek = false;
            const uint64_t frame = mSeekFrame;
            lock.unlock();
            const bool sought = mpReader->Seek(frame);
            lock.lock();
            // A Restart during the unlocked seek has set mbSeek again; this result is then dropped
            // and the newer place sought.
            if (!mbSeek) {
                mPosition = frame;
                mbEnded = !sought;
                mbFailed = !sought;
            }
            worked = true;
            continue;
        }
        if (mbEnded || mFreeCount == 0)
            return worked;
        const int index = mFree[--mFreeCount];
        const uint32_t serial = mSerial;
        const uint64_t position = mPosition;
        lock.unlock();

        Chunk& chunk = mChunks[index];
        bool passEnd = false, failed = false;
        DecodeInto(chunk, position, &passEnd, &failed);
        bool rewind = false;
        lock.lock();
        worked = true;
        if (serial != mSerial) {
            // A restart came while decoding: this chunk is of the old place.
            mFree[mFreeCount++] = index;
            continue;
        }
        chunk.mbPassEnd = passEnd || failed;
        mPosition = position + uint64_t(chunk.mFrames);
        if (failed || (passEnd && mLoops == 0)) {
            mbEnded = true;
            mbFailed = failed;
        } else if (passEnd) {
            // Only a pass empty from frame 0 counts; an empty last chunk at position 8192 is a
            // normal end. The second such pass in a row ends the stream.
            emptyPasses = chunk.mFrames == 0 && position == 0 ? emptyPasses + 1 : 0;
            if (emptyPasses >= kMaxEmptyPasses) {
                mbEnded = true;
            } else {
                if (mLoops > 0)
                    --mLoops;
                rewind = true;
            }
        }
        // An empty chunk is still queued when it carries the pass end.
        if (chunk.mFrames > 0 || chunk.mbPassEnd) {
            mReady[(mReadyHead + mReadyCount) % kChunks] = index;
            ++mReadyCount;
        } else {
            mFree[mFreeCount++] = index;
        }
        // The serial stays the same here, as the chunks already queued are still wanted.
        if (rewind) {
            mbSeek = true;
            mSeekFrame = 0;
        }
    }
    return worked;
}

void AudioStreamLoader::Add(std::shared_ptr<AudioStream> stream)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStreams.push_back(std::move(stream));
        mbWake = true;
        if (!mThread.joinable() && !mbStop)
            mThread = std::thread([this] { Run(); });
    }
    mWork.notify_one();
}

void AudioStreamLoader::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mbWake = true;
    }
    mWork.notify_one();
}

void AudioStreamLoader::WaitIdle()
{
    std::unique_lock<std::mutex> lock(mLock);
    mIdle.wait(lock, [this] { return mbStop || !mThread.joinable() || (!mbWake && !mbBusy); });
}

// Joins without holding mLock, which Run needs in order to leave. The flags are cleared
// afterwards, so a later Add can start a new thread.
void AudioStreamLoader::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mbStop = true;
    }
    mWork.notify_one();
    if (mThread.joinable())
        mThread.join();
    std::lock_guard<std::mutex> lock(mLock);
    mStreams.clear();
    mbStop = false;
    mbWake = false;
    mbBusy = false;
    mIdle.notify_all();
}

void AudioStreamLoader::Run()
{
    std::vector<std::shared_ptr<AudioStream>> streams;
    std::unique_lock<std::mutex> lock(mLock);
    for (;;) {
        mWork.wait(lock, [this] { return mbStop || mbWake; });
        if (mbStop)
            break;
        mbWake = false;
        mbBusy = true;
        // While the thread runs, an abandoned stream leaves the list only here, on a round that
        // some wake started.
        std::erase_if(mStreams, [](const std::shared_ptr<AudioStream>& stream) { return stream->IsAbandoned(); });
        streams = mStreams;
        lock.unlock();
        bool worked = false;
        // Service stands left of the || so that it runs for every stream, even after one has
        // worked.
        for (const std::shared_ptr<AudioStream>& stream : streams)
            worked = stream->Service() || worked;
        // The last reference to an abandoned stream may be this one: it is
        // freed here, outside the loader's lock.
        streams.clear();
        lock.lock();
        // A stream opened just now has chunks to fill at once.
        if (worked)
            mbWake = true;
        mbBusy = false;
        if (!mbWake)
            mIdle.notify_all();
    }
    mbBusy = false;
    mIdle.notify_all();
}
