/*
 * Plays a movie by decoding one picture per DoFrame into the caller's planes while a separate
 * clock says when each is due. Open runs through the file once to count frames, learn the picture
 * layout and collect the sound, then Rewind reopens it for playback. After that the caller loops:
 * Advance, Wait until it turns false, DoFrame, perhaps ShouldSkip, NextFrame. DoFrame reads on in
 * the stream whatever mNext says, so NextFrame has to follow each DoFrame to keep the numbers in
 * step. Sound runs on its own channel, started at open and again when the movie starts over.
 */
#include "Platform/video/MovieDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/audio/AudioBackend.h"
#include "Platform/video/MovieFFmpeg.h"

namespace {

// Frame times are sums of steps such as 1/30 s; a step short by rounding
// must not hold a frame back.
constexpr double kClockSlack = 1e-6;
constexpr int kMaxSide = 8192;
// A frame takes a few packets (sound between pictures); more means a damaged file.
constexpr int kMaxPacketsPerFrame = 4096;
// The sound is decoded whole at open; more than this is cut off.
constexpr size_t kMaxSoundBytes = size_t(64) << 20;

// The sound's samples while they are decoded, in the decoder's memory.
class SoundStage {
public:
    explicit SoundStage(MovieMemory& memory) : mMemory(memory) {}
    // Frees null when nothing was reserved, so a MovieMemory has to accept null.
    ~SoundStage() { mMemory.Free(mpData); }
    SoundStage(const SoundStage&) = delete;
    SoundStage& operator=(const SoundStage&) = delete;

    // Room for `bytes` more; false when full or out of memory.
    uint8_t* Reserve(size_t bytes)
    {
        if (mSize + bytes > kMaxSoundBytes)
            return nullptr;
        if (mSize + bytes > mCapacity) {
            // At least doubles, so appending stays cheap: with 60000 bytes used of 65536, asking
            // for 10000 more gives 131072.
            const size_t capacity = std::max(mSize + bytes, std::max<size_t>(mCapacity * 2, 65536));
            auto* grown = static_cast<uint8_t*>(mMemory.Alloc(capacity));
            if (!grown)
                return nullptr;
            // MovieMemory has no realloc, so the samples move by hand; the old block is freed only
            // after the copy.
            if (mSize)
                std::memcpy(grown, mpData, mSize);
            mMemory.Free(mpData);
            mpData = grown;
            mCapacity = capacity;
        }
        // Valid until the next Reserve that grows the block. Nothing counts as stored until
        // Commit, so a shorter result simply commits fewer bytes.
        return mpData + mSize;
    }
    void Commit(size_t bytes) { mSize += bytes; }
    const uint8_t* GetData() const { return mpData; }
    size_t GetSize() const { return mSize; }

private:
    MovieMemory& mMemory;
    uint8_t* mpData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
};

} // namespace

void* MovieMemory::Alloc(size_t size)
{
    return std::malloc(size);
}

void MovieMemory::Free(void* block)
{
    std::free(block);
}

struct MovieDecoder::Impl {
    MovieFFmpegInput mInput;
    MovieFFmpegCodec mVideo;
    MovieFFmpegFrame mFrame;
    MovieFFmpegPacket mPacket;
    SwsContext* mpScale = nullptr;
    int mPixelFormat = AV_PIX_FMT_NONE;
    // Set at the end of the file: the decoder then takes no more packets until Rewind opens it
    // anew.
    bool mbDraining = false;
    // Planes the caller left out, for the converter, which writes them all.
    std::vector<uint8_t> mSpare[MoviePlanes::ePlaneCount];

    ~Impl() { sws_freeContext(mpScale); }

    bool OpenVideo(std::string& error)
    {
        const AVStream* stream = mInput.GetVideoStream();
        return mVideo.Open(stream->codecpar, error);
    }

    // The next picture of the video stream into mFrame.
    bool ReceiveFrame()
    {
        // The decoder is asked first and fed only when it wants input (EAGAIN), since one packet
        // may yield no picture yet. Sound packets are dropped but count towards the limit.
        for (int packets = 0; packets < kMaxPacketsPerFrame; ++packets) {
            const int received = avcodec_receive_frame(mVideo.Get(), mFrame.Get());
            if (received == 0)
                return true;
            if (received != AVERROR(EAGAIN))
                return false;
            if (mbDraining)
                return false;
            // A read error is treated like the end of the file. The null packet makes the decoder
            // give out the pictures it still holds, one per call from here on.
            if (av_read_frame(mInput.Get(), mPacket.Get()) < 0) {
                mbDraining = true;
                if (avcodec_send_packet(mVideo.Get(), nullptr) < 0)
                    return false;
                continue;
            }
            const bool video = mPacket.Get()->stream_index == mInput.GetVideoIndex();
            const int sent = video ? avcodec_send_packet(mVideo.Get(), mPacket.Get()) : 0;
            av_packet_unref(mPacket.Get());
            if (sent < 0)
                return false;
        }
        return false;
    }

    bool WritePlanes(const MovieDecoder::Info& info, const MoviePlanes& planes)
    {
        const AVFrame* frame = mFrame.Get();
        // The caller's planes are sized from the info taken at open, so a picture of another size
        // would not fit them.
        if (frame->width != info.mWidth || frame->height != info.mHeight)
            return false;
        const AVPixelFormat wanted = info.mbAlpha ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P;
        // Our planes in the frame's order (Y, Cb, Cr, A).
        const int order[MoviePlanes::ePlaneCount] = {MoviePlanes::eY, MoviePlanes::eCb, MoviePlanes::eCr,
                                                     MoviePlanes::eA};
        const int planeCount = info.mbAlpha ? 4 : 3;
        // Already in the wanted form: copied as it is. Limited-range video may have the same
        // layout but needs its values stretched, so it takes the converter.
        if (frame->format == wanted && frame->color_range == AVCOL_RANGE_JPEG) {
            for (int i = 0; i < planeCount; ++i) {
                const MoviePlanes::Entry& to = planes.mPlanes[order[i]];
                if (!to.mpData)
                    continue;
                const int width = info.PlaneWidth(order[i]);
                const int height = info.PlaneHeight(order[i]);
                for (int y = 0; y < height; ++y)
                    std::memcpy(to.mpData + ptrdiff_t(y) * to.mPitch,
                                frame->data[i] + ptrdiff_t(y) * frame->linesize[i], size_t(width));
            }
            return true;
        }
        // Any other layout or range goes through the converter to full-range
        // 4:2:0, the form the movie effect reads.
        mpScale = sws_getCachedContext(mpScale, info.mWidth, info.mHeight, AVPixelFormat(frame->format), info.mWidth,
                                       info.mHeight, wanted, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                       nullptr, nullptr, nullptr);
        if (!mpScale)
            return false;
        // For YUV sources the same BT.601 matrix on both sides leaves colours alone and changes
        // only the range: limited luma 16 becomes 0 and 235 becomes 255. The last values are
        // neutral: brightness 0, contrast and saturation 1.0 in 16.16 fixed point.
        const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(mpScale, bt601, frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0, bt601, 1, 0, 1 << 16,
                                 1 << 16);
        uint8_t* data[4] = {};
        int pitches[4] = {};
        for (int i = 0; i < planeCount; ++i) {
            const MoviePlanes::Entry& to = planes.mPlanes[order[i]];
            if (to.mpData) {
                data[i] = to.mpData;
                pitches[i] = to.mPitch;
            } else {
                // Indexed in the frame's order, not the order of MoviePlanes. The resize costs
                // nothing after the first frame, as the size stays the same.
                std::vector<uint8_t>& spare = mSpare[i];
                pitches[i] = info.PlaneWidth(order[i]);
                spare.resize(size_t(pitches[i]) * size_t(info.PlaneHeight(order[i])));
                data[i] = spare.data();
            }
        }
        return sws_scale(mpScale, frame->data, frame->linesize, 0, info.mHeight, data, pitches) > 0;
    }
};

MovieDecoder::MovieDecoder() = default;

MovieDecoder::~MovieDecoder()
{
    Close();
}

bool MovieDecoder::Fail(const std::string& why)
{
    // Close clears mError, so the reason is stored after it.
    Close();
    mError = why;
    return false;
}

bool MovieDecoder::Open(MovieFile& file, const MovieSoundOutput& sound, MovieMemory* memory)
{
    Close();
    // Declared before samples, so it is still alive when SoundStage frees its block through it.
    MovieMemory heap;
    MovieMemory& staging = memory ? *memory : heap;
    mpImpl = std::make_unique<Impl>();
    Impl& impl = *mpImpl;
    std::string error;
    if (!impl.mInput.Open(file, error))
        return Fail(error);
    const AVStream* video = impl.mInput.GetVideoStream();
    const AVStream* audio = impl.mInput.GetSoundStream();
    AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 1000.0)
        return Fail("the video stream has no frame rate");
    mInfo.mFramesPerSecond = av_q2d(rate);
    mInfo.mVideoCodec = avcodec_get_name(video->codecpar->codec_id);
    if (!impl.OpenVideo(error))
        return Fail(error);

    MovieFFmpegCodec soundCodec;
    MovieFFmpegResampler resampler;
    SoundStage samples(staging);
    const bool wantSound = audio && sound.mpBackend;
    if (audio) {
        mInfo.mbSound = true;
        mInfo.mSoundCodec = avcodec_get_name(audio->codecpar->codec_id);
        mInfo.mSoundRate = audio->codecpar->sample_rate;
        mInfo.mSoundChannels = std::min(audio->codecpar->ch_layout.nb_channels, 2);
        if (mInfo.mSoundRate < 1000 || mInfo.mSoundRate > 384000 || mInfo.mSoundChannels < 1)
            return Fail("the sound stream has no usable rate or channels");
        if (wantSound && !soundCodec.Open(audio->codecpar, error))
            return Fail(error);
    }

    // One pass over the whole file: the frames are counted (the container
    // does not say), the first picture tells the pixel layout, the sound is
    // decoded whole.
    MovieFFmpegFrame soundFrame;
    AVPacket* packet = impl.mPacket.Get();
    bool havePicture = false;
    int frames = 0;
    while (av_read_frame(impl.mInput.Get(), packet) >= 0) {
        if (packet->stream_index == impl.mInput.GetVideoIndex()) {
            // One video packet is counted as one frame. After the first picture the video packets
            // are no longer decoded, which keeps this pass quick.
            ++frames;
            if (!havePicture && avcodec_send_packet(impl.mVideo.Get(), packet) >= 0)
                havePicture = avcodec_receive_frame(impl.mVideo.Get(), impl.mFrame.Get()) == 0;
        } else if (wantSound && packet->stream_index == impl.mInput.GetSoundIndex()) {
            if (avcodec_send_packet(soundCodec.Get(), packet) >= 0) {
                while (avcodec_receive_frame(soundCodec.Get(), soundFrame.Get()) == 0) {
                    // Stereo takes 4 bytes per sample step, so room for 1024 steps reserves 4096
                    // bytes. When Reserve refuses, this piece of sound is dropped and the scan
                    // goes on.
                    const size_t frameBytes = size_t(mInfo.mSoundChannels) * sizeof(int16_t);
                    const int room = resampler.GetRoom(soundFrame.Get(), mInfo.mSoundChannels, mInfo.mSoundRate);
                    if (uint8_t* to = room > 0 ? samples.Reserve(size_t(room) * frameBytes) : nullptr)
                        samples.Commit(size_t(std::max(0, resampler.Convert(soundFrame.Get(), to, room))) * frameBytes);
                    av_frame_unref(soundFrame.Get());
                }
            }
        }
        av_packet_unref(packet);
    }
    // A decoder may hold its first picture back until it is told that no more packets come, as
    // with a very short movie.
    if (!havePicture && avcodec_send_packet(impl.mVideo.Get(), nullptr) >= 0)
        havePicture = avcodec_receive_frame(impl.mVideo.Get(), impl.mFrame.Get()) == 0;
    if (frames == 0 || !havePicture)
        return Fail("no picture of the video stream decodes");

    const AVFrame* first = impl.mFrame.Get();
    if (first->width < 1 || first->height < 1 || first->width > kMaxSide || first->height > kMaxSide)
        return Fail("the picture size is out of range");
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(AVPixelFormat(first->format));
    if (!layout)
        return Fail("the pixel layout is unknown");
    mInfo.mWidth = first->width;
    mInfo.mHeight = first->height;
    mInfo.mChromaWidth = (first->width + 1) / 2;
    mInfo.mChromaHeight = (first->height + 1) / 2;
    mInfo.mbAlpha = (layout->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    mInfo.mFrameCount = frames;
    mInfo.mDuration = frames / mInfo.mFramesPerSecond;

    if (wantSound && samples.GetSize() > 0) {
        AudioCreateInfo create;
        create.mpData = samples.GetData();
        create.mLength = uint32_t(samples.GetSize());
        create.mChannels = mInfo.mSoundChannels;
        create.mDefaultFrequency = mInfo.mSoundRate;
        create.mFormat = eAudioFormatPcm16;
        const uint32_t mode = eAudioModeOpenMemory | eAudioModeOpenRaw | eAudioMode2D | eAudioModeLoopOff;
        // A sound that cannot be created leaves the movie silent; it does not fail the open.
        if (sound.mpBackend->CreateSound("movie", mode, &create, &mSoundHandle) != eAudioOk)
            mSoundHandle = 0;
        mSound = sound;
    }
    // The scan left the input at its end and the decoder part-used, so both are opened anew.
    if (!Rewind())
        return Fail("the movie cannot be read again from its start");
    mCurrent = 0;
    mNext = 1;
    mClock = 0.0;
    mbPaused = true;
    StartSound();
    return true;
}

// Back to before frame 1: the stream opened anew, the decoder emptied.
bool MovieDecoder::Rewind()
{
    Impl& impl = *mpImpl;
    MovieFile& file = impl.mInput.GetFile();
    std::string error;
    impl.mInput.Close();
    impl.mVideo.Close();
    // Left set, it would make ReceiveFrame give up the first time the new decoder asks for input.
    impl.mbDraining = false;
    return impl.mInput.Open(file, error) && impl.OpenVideo(error);
}

void MovieDecoder::StartSound()
{
    if (!mSoundHandle)
        return;
    AudioBackend& backend = *mSound.mpBackend;
    if (mChannel)
        backend.Stop(mChannel);
    mChannel = 0;
    // Group and volume are in place before SetPaused gives the channel the movie's own state. A
    // failure here leaves the movie playing silent.
    if (backend.PlaySound(mSoundHandle, true, &mChannel) != eAudioOk) {
        mChannel = 0;
        return;
    }
    if (mSound.mGroup)
        backend.SetChannelGroup(mChannel, mSound.mGroup);
    backend.SetVolume(mChannel, float(mVolume) / float(kUnityVolume));
    backend.SetPaused(mChannel, mbPaused);
}

void MovieDecoder::Close()
{
    // The channel stops before its sound is released, and both before mSound forgets the backend.
    // mVolume is left alone, so the setting carries over to the next movie.
    if (mSound.mpBackend) {
        if (mChannel)
            mSound.mpBackend->Stop(mChannel);
        if (mSoundHandle)
            mSound.mpBackend->ReleaseSound(mSoundHandle);
    }
    mChannel = 0;
    mSoundHandle = 0;
    mSound = MovieSoundOutput();
    mpImpl.reset();
    mInfo = Info();
    mError.clear();
    mClock = 0.0;
    mCurrent = 0;
    mNext = 1;
    mbPaused = true;
    mbReadError = false;
}

void MovieDecoder::Advance(double seconds)
{
    if (mpImpl && !mbPaused && std::isfinite(seconds) && seconds > 0.0)
        mClock += seconds;
}

bool MovieDecoder::Wait() const
{
    if (!mpImpl || mbPaused)
        return true;
    // At 30 frames per second frame 4 is due at 0.1 s. Past the last frame the wait is for the
    // movie's end, so the last picture gets its full time.
    const double due = mNext > mInfo.mFrameCount ? mInfo.mDuration : (mNext - 1) / mInfo.mFramesPerSecond;
    return mClock + kClockSlack < due;
}

bool MovieDecoder::ShouldSkip() const
{
    if (!mpImpl || mbPaused || mCurrent < 1 || mCurrent >= mInfo.mFrameCount)
        return false;
    // The frame after mCurrent is due at mCurrent over the rate: with frame 3 decoded at 30 per
    // second, from 0.1 s on. The last frame is never skipped.
    return mClock + kClockSlack >= mCurrent / mInfo.mFramesPerSecond;
}

bool MovieDecoder::DoFrame(const MoviePlanes& planes)
{
    mbReadError = false;
    if (!mpImpl) {
        mbReadError = true;
        return false;
    }
    if (mNext > mInfo.mFrameCount) {
        mNext = 1;
        // The overshoot is kept so that loops do not drift: a clock at 3.02 s in a 3 s movie goes
        // to 0.02. The floor covers a call made before the end.
        mClock = std::max(0.0, mClock - mInfo.mDuration);
        StartSound();
        if (!Rewind()) {
            mbReadError = true;
            return false;
        }
    }
    // The frame is used up whether it decodes or not: a damaged one is not
    // tried again.
    mCurrent = mNext;
    Impl& impl = *mpImpl;
    if (!impl.ReceiveFrame() || !impl.WritePlanes(mInfo, planes)) {
        mbReadError = true;
        return false;
    }
    av_frame_unref(impl.mFrame.Get());
    return true;
}

void MovieDecoder::NextFrame()
{
    // Counted from mCurrent, so a second call without a DoFrame between changes nothing.
    if (mpImpl)
        mNext = mCurrent + 1;
}

void MovieDecoder::Pause(bool pause)
{
    mbPaused = pause;
    if (mChannel)
        mSound.mpBackend->SetPaused(mChannel, pause);
}

void MovieDecoder::SetVolume(int volume)
{
    // 32768 gives the channel 1.0 and the top value 65536 gives 2.0.
    mVolume = std::clamp(volume, 0, kMaxVolume);
    if (mChannel)
        mSound.mpBackend->SetVolume(mChannel, float(mVolume) / float(kUnityVolume));
}
