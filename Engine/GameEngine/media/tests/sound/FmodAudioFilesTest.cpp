// The library's file callbacks over the engine's file system, called from a
// thread of the library's own.
#include <gtest/gtest.h>

#include <string>

#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "media/sound/FmodAudio.h"
#include "Platform/audio/FakeAudioBackend.h"
#include "Platform/os/PosixFileSystem.h"
#include "support/TempDir.h"
#include "support/WorkerThread.h"

namespace sound_files_test {
namespace {

class FmodAudioFilesTest : public testing::Test {
protected:
    FmodAudioFilesTest()
    {
        mDir.WriteFile("line.wav", std::string("0123456789"));
        mFolder.Init(String(PosixFileSystem::ToEngineFolder(mDir.path()).c_str()), false, 0);
        mFs.AddDirectory(&mFolder, false);
    }
    // The folder is declared after the file system and so is destroyed first; it has to be
    // unregistered here, while both still exist.
    ~FmodAudioFilesTest() override { mFs.RemoveDirectory(&mFolder); }

    velmora_test::TempDir mDir;
    FileSysBase mFs;
    DirectoryPosix mFolder;
    velmora_test::WorkerThread mWorker;
};

TEST_F(FmodAudioFilesTest, ReadsSeeksAndReportsTheEndFromAWorkerThread)
{
    mWorker.Do([&] {
        // Gives the worker a current directory on purpose, so that the null check after the call
        // proves the callback cleared it. It is set again before later calls for the same reason.
        mFs.SetThreadDirectory(&mFolder);
        uint32_t size = 0;
        void* handle = nullptr;
        // The file on disk is "line.wav", so this open also shows that the lookup ignores case.
        ASSERT_EQ(FmodAudio::FileOpen("LINE.wav", &size, &handle), eAudioOk);
        EXPECT_EQ(mFs.GetThreadDirectory(), nullptr) << "the worker's current directory is cleared";
        EXPECT_EQ(size, 10u);
        char buffer[16] = {};
        uint32_t read = 0;
        EXPECT_EQ(FmodAudio::FileRead(handle, buffer, 4, &read), eAudioOk);
        EXPECT_EQ(std::string(buffer, read), "0123");
        // The position counts from the start of the file: 7 of 10 bytes leaves 3, so the read of 8
        // below comes up short with "789".
        EXPECT_EQ(FmodAudio::FileSeek(handle, 7), eAudioOk);
        mFs.SetThreadDirectory(&mFolder);
        EXPECT_EQ(FmodAudio::FileRead(handle, buffer, 8, &read), eAudioErrFileEof) << "a short read";
        EXPECT_EQ(read, 3u) << "with the bytes read";
        EXPECT_EQ(std::string(buffer, read), "789");
        EXPECT_EQ(mFs.GetThreadDirectory(), nullptr);
        // A read that starts at the end reports the same code as a short one; only the byte count
        // tells them apart.
        EXPECT_EQ(FmodAudio::FileRead(handle, buffer, 8, &read), eAudioErrFileEof);
        EXPECT_EQ(read, 0u);
        mFs.SetThreadDirectory(&mFolder);
        EXPECT_EQ(FmodAudio::FileClose(handle), eAudioOk);
        EXPECT_EQ(mFs.GetThreadDirectory(), nullptr);
    });
}

TEST_F(FmodAudioFilesTest, AMissingFileIsNotFoundAndGivesNoHandle)
{
    mWorker.Do([&] {
        mFs.SetThreadDirectory(&mFolder);
        uint32_t size = 5;
        // Starts as a non-null pointer, so the null seen afterwards must have been stored by the
        // failed open.
        void* handle = &size;
        EXPECT_EQ(FmodAudio::FileOpen("missing.wav", &size, &handle), eAudioErrFileNotFound);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(mFs.GetThreadDirectory(), nullptr);
        // Closing a null handle succeeds, so a caller may close after a failed open.
        EXPECT_EQ(FmodAudio::FileClose(nullptr), eAudioOk);
    });
}

TEST_F(FmodAudioFilesTest, TheLibraryReadsAWaveFileThroughThem)
{
    // 8-bit mono, 4 frames at 8000 Hz.
    const std::string wave =
        std::string("RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 36) +
        std::string("data\x04\0\0\0\x80\x90\xa0\xb0", 12);
    // The two pieces are given explicit lengths, 36 and 12 bytes, because a zero byte inside them
    // would otherwise end the string early.
    mDir.WriteFile("beep.wav", wave);
    // The engine's files, the C library's memory.
    class FilesOnly : public AudioHost {
    public:
        AudioResult FileOpen(const char* name, uint32_t* size, void** handle) override
        {
            return FmodAudio::GetHost().FileOpen(name, size, handle);
        }
        AudioResult FileClose(void* handle) override { return FmodAudio::GetHost().FileClose(handle); }
        AudioResult FileRead(void* handle, void* buffer, uint32_t size, uint32_t* read) override
        {
            return FmodAudio::GetHost().FileRead(handle, buffer, size, read);
        }
        AudioResult FileSeek(void* handle, uint32_t position) override
        {
            return FmodAudio::GetHost().FileSeek(handle, position);
        }
    };
    // Declared before the backend, which keeps a pointer to it, so the host is destroyed after the
    // backend.
    FilesOnly host;
    FakeAudioBackend backend;
    backend.SetHost(&host);
    ASSERT_EQ(backend.Init(AudioInitParams()), eAudioOk);
    AudioSoundHandle sound = 0;
    ASSERT_EQ(backend.CreateSound("beep.wav", 0, nullptr, &sound), eAudioOk);
    float frequency = 0.0f;
    // The rate comes from the file's own header, so 8000 shows that the bytes really arrived
    // through the callbacks.
    EXPECT_EQ(backend.GetDefaultFrequency(sound, &frequency), eAudioOk);
    EXPECT_EQ(frequency, 8000.0f);
    // The host's not-found code must come out of CreateSound unchanged, not as a general failure.
    EXPECT_EQ(backend.CreateSound("gone.wav", 0, nullptr, &sound), eAudioErrFileNotFound);
}

} // namespace
} // namespace sound_files_test
