// Reads arbitrary bytes as a movie: open (the whole file read once, the
// sound decoded into a fake sound layer), then every frame decoded into
// planes of the size the decoder reported, past the end and round again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/audio/FakeAudioBackend.h"
#include "Platform/video/MovieDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeAudioBackend sBackend;
    if (!sBackend.IsInitialized())
        sBackend.Init(AudioInitParams());
    MovieFileMemory file(data, size);
    MovieDecoder decoder;
    if (!decoder.Open(file, MovieSoundOutput{&sBackend, 0}))
        return 0;
    const MovieDecoder::Info& info = decoder.GetInfo();
    if (info.mWidth < 1 || info.mHeight < 1 || info.mFrameCount < 1)
        __builtin_trap();
    std::vector<uint8_t> planes[MoviePlanes::ePlaneCount];
    MoviePlanes target;
    for (int i = 0; i < MoviePlanes::ePlaneCount; ++i) {
        planes[i].resize(size_t(info.PlaneWidth(i)) * size_t(info.PlaneHeight(i)));
        target.mPlanes[i] = {planes[i].data(), info.PlaneWidth(i)};
    }
    decoder.Pause(false);
    decoder.SetVolume(MovieDecoder::kMaxVolume);
    const int frames = info.mFrameCount + 2;
    for (int i = 0; i < frames && i < 64; ++i) {
        decoder.DoFrame(target);
        decoder.NextFrame();
        decoder.Advance(1.0 / info.mFramesPerSecond);
    }
    return 0;
}
