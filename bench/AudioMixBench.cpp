// The sound system's frame at 1, 4, 16, 64 and 256 looping sounds in mixed
// groups (effects, music, ambient, voice): each iteration is one frame, the
// controllers a sixtieth of a second on, FmodAudio::Update (the library's
// update, the queued opens and purge, every sound's update), then the
// loopback device's render of that frame's 800 samples. Beyond the 24
// channels the other sounds wait without one. Counters: the frame's time per
// sound, and the heap allocations a frame after warm-up (none expected).
// Beside it, OpenAL Soft alone rendering the same tone on as many sources as
// the engine plays. After the table: the frame time at each size over the
// size before (four times as many sounds) and that ratio per doubling, and
// the frame over OpenAL Soft alone at each size.
#include <benchmark/benchmark.h>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "animation/controllers/PlaybackController.h"
#include "core/seams/Swappable.h"
#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Install/EngineInstall.h"
#include "MallocCounter.h"
#include "media/sound/FmodAudio.h"
#include "media/sound/Sound.h"
#include "media/sound/SoundBackendSource.h"
#include "media/sound/SoundData.h"
#include "Platform/audio/OpenALBackend.h"
#include "Platform/os/PosixFileSystem.h"
#include "resource/ObjCacheMgr.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kFrameSamples = FmodAudio::kSampleRate / 60;
constexpr float kFrame = 1.0f / 60.0f;

class LoopbackSource : public SoundBackendSource {
public:
    std::unique_ptr<AudioBackend> Create() override
    {
        auto loopback = std::make_unique<OpenALBackend>(OpenALBackend::Output::eLoopback);
        mpLoopback = loopback.get();
        return loopback;
    }
    OpenALBackend* mpLoopback = nullptr;
};

void PutLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// One second of a quiet 16-bit mono tone as a wave file.
std::string ToneFile()
{
    const uint32_t frames = FmodAudio::kSampleRate;
    std::string out = "RIFF";
    PutLe(out, 36 + frames * 2, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, 1, 2);
    PutLe(out, frames, 4);
    PutLe(out, frames * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i)
        PutLe(out, uint32_t(int16_t(2000.0 * std::sin(2.0 * M_PI * 441.0 * double(i) / double(frames)))), 2);
    return out;
}

// The engine's types, a file system over a folder holding the tone, a
// cache, and the sound system on the loopback device; kept for the process.
struct World {
    World()
    {
        Thread::RecordMainThread();
        RegisterEngineTypes<EngineLibrary::eMedia>();
        mFolder = "/tmp/velmora-audiomix-" + std::to_string(::getpid());
        std::string command = "mkdir -p " + mFolder;
        if (std::system(command.c_str()) != 0)
            std::abort();
        const std::string tone = ToneFile();
        for (int i = 0; i < 4; ++i) {
            FILE* file = std::fopen((mFolder + "/loop" + std::to_string(i) + ".wav").c_str(), "wb");
            std::fwrite(tone.data(), 1, tone.size(), file);
            std::fclose(file);
        }
        mDirectory.Init(String(PosixFileSystem::ToEngineFolder(mFolder).c_str()), false, 0);
        mFileSys.AddDirectory(&mDirectory, false);
        mCache = std::make_unique<ObjCacheMgr>();
        FmodAudio::Initialize();
    }

    std::string mFolder;
    FileSysBase mFileSys;
    DirectoryPosix mDirectory;
    std::unique_ptr<ObjCacheMgr> mCache;
    LoopbackSource mSource;
    ScopedSwap<SoundBackendSource> mInstall{&mSource};
};

World& TheWorld()
{
    static World sWorld;
    return sWorld;
}

void BM_AudioMix(benchmark::State& state)
{
    World& world = TheWorld();
    const int count = int(state.range(0));
    constexpr uint32_t kGroups[] = {0, PlaybackController::eMusic, PlaybackController::eAmbient,
                                    PlaybackController::eVoice};
    std::vector<Ptr<PlaybackController>> controllers;
    for (int i = 0; i < count; ++i) {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        controller->mFlags |= kGroups[i % 4] | PlaybackController::eLooping;
        controller->SetLength(1.0f);
        controller->Play();
        controller->mSampleTime = 0.1f + 0.001f * float(i % 100);
        auto* sound = static_cast<Sound*>(GetMetaClassDescription<Sound>()->New());
        sound->SetSoundData(Handle<SoundData>(String(("loop" + std::to_string(i % 4) + ".wav").c_str())));
        sound->SetPlaybackController(controller);
        controller->AddObjDataAnonymous<Sound>(sound);
        controllers.push_back(controller);
    }
    std::vector<float> mix(size_t(kFrameSamples) * 2);
    auto frame = [&] {
        for (Ptr<PlaybackController>& controller : controllers)
            controller->mSampleTime = std::fmod(controller->mSampleTime + kFrame, 1.0f);
        FmodAudio::Update();
        world.mSource.mpLoopback->Render(mix.data(), kFrameSamples);
    };
    // Warm-up: every open done, every channel started.
    for (int i = 0; i < 30; ++i)
        frame();
    const uint64_t mallocsBefore = gMallocs.load();
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const uint64_t mallocs = gMallocs.load() - mallocsBefore;
    state.counters["per_sound"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = kCountsMallocs ? double(mallocs) / double(frames ? frames : 1) : -1.0;
    int playing = 0;
    for (Sound* sound = Sound::GetFirst(); sound; sound = Sound::GetNext(sound))
        playing += sound->GetChannel() != 0;
    state.counters["channels"] = playing;
    for (Ptr<PlaybackController>& controller : controllers)
        controller->Complete();
    controllers.clear();
    PlaybackController::DeleteUnreferenced();
}

BENCHMARK(BM_AudioMix)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// OpenAL Soft alone: a loopback device opened as the engine opens its own,
// as many looping sources of the same tone as the engine gives channels
// (24 at most), one render of a frame's 800 samples an iteration. The sound
// system's frame over this is what the engine adds.
void BM_OpenALAlone(benchmark::State& state)
{
    TheWorld();
    const int voices = std::min(int(state.range(0)), FmodAudio::kChannelCount);
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 FmodAudio::kSampleRate,
                                 ALC_MONO_SOURCES,
                                 FmodAudio::kChannelCount,
                                 ALC_STEREO_SOURCES,
                                 FmodAudio::kChannelCount,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 1,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 0};
    ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
    if (!context) {
        if (device)
            alcCloseDevice(device);
        state.SkipWithError("no loopback device");
        return;
    }
    ALCcontext* before = alcGetCurrentContext();
    alcMakeContextCurrent(context);
    const std::string tone = ToneFile();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, tone.data() + 44, ALsizei(tone.size() - 44), FmodAudio::kSampleRate);
    std::vector<ALuint> sources(static_cast<size_t>(voices), 0u);
    alGenSources(ALsizei(voices), sources.data());
    for (const ALuint source : sources) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcePlay(source);
    }
    std::vector<float> mix(size_t(kFrameSamples) * 2);
    for (int i = 0; i < 30; ++i)
        alcRenderSamplesSOFT(device, mix.data(), kFrameSamples);
    for (auto _ : state)
        alcRenderSamplesSOFT(device, mix.data(), kFrameSamples);
    alDeleteSources(ALsizei(voices), sources.data());
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(before);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

BENCHMARK(BM_OpenALAlone)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time: the machine is shared.
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int sizes[] = {1, 4, 16, 64, 256};
    std::printf("\n");
    for (int i = 1; i < 5; ++i) {
        const double ratio = reporter.Ratio("BM_AudioMix/" + std::to_string(sizes[i]) + "/process_time",
                                            "BM_AudioMix/" + std::to_string(sizes[i - 1]) + "/process_time");
        const double plain = ratio >= 0 ? ratio
                                        : reporter.Ratio("BM_AudioMix/" + std::to_string(sizes[i]),
                                                         "BM_AudioMix/" + std::to_string(sizes[i - 1]));
        if (plain >= 0)
            std::printf("frame at %d sounds / at %d: %.2f (per doubling %.2f)\n", sizes[i], sizes[i - 1], plain,
                        std::sqrt(plain));
    }
    for (const int size : sizes) {
        const std::string ours = "BM_AudioMix/" + std::to_string(size);
        const std::string theirs = "BM_OpenALAlone/" + std::to_string(size);
        double ratio = reporter.Ratio(ours + "/process_time", theirs + "/process_time");
        if (ratio < 0)
            ratio = reporter.Ratio(ours, theirs);
        if (ratio >= 0)
            std::printf("frame at %d sounds / OpenAL Soft alone: %.2f\n", size, ratio);
    }
    std::system(("rm -rf /tmp/velmora-audiomix-" + std::to_string(::getpid())).c_str());
    benchmark::Shutdown();
    return 0;
}
