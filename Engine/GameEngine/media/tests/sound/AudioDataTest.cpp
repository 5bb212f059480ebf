// Audio files: an Ogg Vorbis stream behind a header whose length varies with
// its name; each file opens at its own header's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/sound/AudioData.h"
#include "media/sound/OggVorbisEncode.h"
#include "media/tests/sound/SoundDataTestSupport.h"
#include "meta/GetMetaClassDescription.h"

namespace sound_test {
namespace {

class AudioDataTest : public SoundDataTest {
protected:
    static constexpr int kOggRate = 22050;

    void SetUp() override
    {
        SoundDataTest::SetUp();
        GetMetaClassDescription<AudioData>();
    }

    // Writes a sound file whose header describes 16-bit mono PCM, although the data behind it is
    // Ogg Vorbis. The rates follow from that format: 2 bytes per sample frame at 22050 Hz gives
    // 44100 bytes per second. Without data the file ends at its header.
    void WriteAud(const std::string& name, const std::string& filename, double seconds, bool withData = true)
    {
        AudioData audio;
        audio.mFilename = filename.c_str();
        audio.mLength = float(seconds);
        audio.mChannels = 1;
        audio.mBitsPerSample = 16;
        audio.mSamplesPerSec = kOggRate;
        audio.mAvgBytesPerSec = kOggRate * 2;
        audio.mBlockAlign = 2;
        audio.mFormatTag = 1;
        if (withData)
            audio.SetDataBuffer(
                EncodeOggVorbis(audio_test::Sine(int(seconds * kOggRate), kOggRate, 441.0f, 0.5f), kOggRate));
        ASSERT_TRUE(audio.WriteFile(FolderFile(name)));
    }

    // Keeps the text of the lines on the "Sound" channel, in the order printed, so output from
    // other channels cannot upset a count.
    std::vector<std::string> SoundLines() const
    {
        std::vector<std::string> lines;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            if (line.channel == "Sound")
                lines.push_back(line.text);
        return lines;
    }
};

TEST_F(AudioDataTest, TheHeaderReadsBackWithItsFormatAndTheDataAfterIt)
{
    WriteAud("theme.aud", "theme", 1.0);
    const char* error = nullptr;
    std::unique_ptr<AudioData> audio = AudioData::Load("theme.aud", &error);
    ASSERT_NE(audio, nullptr) << error;
    EXPECT_EQ(audio->mFilename, "theme");
    EXPECT_FLOAT_EQ(audio->mLength, 1.0f);
    EXPECT_EQ(audio->mChannels, 1);
    EXPECT_EQ(audio->mBitsPerSample, 16);
    EXPECT_EQ(audio->mSamplesPerSec, uint32_t(kOggRate));
    EXPECT_EQ(audio->mAvgBytesPerSec, uint32_t(2 * kOggRate));
    EXPECT_EQ(audio->mBlockAlign, 2);
    EXPECT_EQ(audio->mFormatTag, 1);
    EXPECT_EQ(audio->mExtraSize, 18);
    const std::vector<uint8_t> bytes = FileBytes("theme.aud");
    // The data runs from the header's end to the end of the file, so size and offset together must
    // give the file's length.
    EXPECT_EQ(audio->GetDataSize(), int(bytes.size()) - audio->GetDataOffset());
    // The two integers after the format are written as 0; the Ogg data follows.
    const int offset = audio->GetDataOffset();
    // The next check reads 8 bytes back from the offset; a smaller offset would step before the
    // start of the buffer.
    ASSERT_GE(offset, 8);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + offset - 8, bytes.begin() + offset), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(std::string(bytes.begin() + offset, bytes.begin() + offset + 4), "OggS");
}

TEST_F(AudioDataTest, TwoFilesWhoseHeadersDifferInLengthEachPlayTheirOwnData)
{
    StartSystem();
    WriteAud("short.aud", "a", 0.5);
    // The stored names are 1 and 120 characters long, so an offset carried over from one file
    // would miss the start of the other's stream.
    WriteAud("long.aud", std::string(120, 'n'), 1.0);
    for (const char* name : {"short.aud", "long.aud"}) {
        SCOPED_TRACE(name);
        SoundData* data = Data(name);
        ASSERT_NE(data, nullptr);
        EXPECT_NE(data->GetSound(), 0u);
    }
    // The tolerance of 0.002 s is about 44 samples at 22050 Hz.
    EXPECT_NEAR(Data("short.aud")->GetLength(), 0.5f, 0.002f);
    EXPECT_NEAR(Data("long.aud")->GetLength(), 1.0f, 0.002f);
    EXPECT_TRUE(SoundLines().empty());
}

TEST_F(AudioDataTest, AFileWithoutDataOrCutAnywhereFailsWithOneLine)
{
    StartSystem();
    WriteAud("empty.aud", "empty", 1.0, false);
    mCapture.Clear();
    SoundData* empty = Data("empty.aud");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetSound(), 0u);
    // Asking a second time must fail quietly: the single line expected below covers both calls.
    EXPECT_EQ(empty->GetSound(), 0u);
    EXPECT_EQ(SoundLines(),
              std::vector<std::string>{
                  "SoundDataAudImpl::Open: Failed to create empty.aud (no audio data follows its header)"});

    WriteAud("whole.aud", "whole", 0.3);
    const std::vector<uint8_t> bytes = FileBytes("whole.aud");
    // Cuts at 0, 61, 122 and so on, which land in the header as well as in the Ogg data.
    for (size_t cut = 0; cut < bytes.size(); cut += 61) {
        const std::string name = "cut" + std::to_string(cut) + ".aud";
        WriteBytes(name, std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(cut)));
        mCapture.Clear();
        SoundData* data = Data(name.c_str());
        if (!data)
            continue; // an empty file is not found as a sound at all
        // A shortened file may still open if enough of its stream is left. Either outcome is
        // accepted, but the output must match it: one line for a failure, none for a success.
        if (data->GetSound() == 0)
            EXPECT_EQ(SoundLines().size(), 1u) << cut;
        else
            EXPECT_TRUE(SoundLines().empty()) << cut;
    }
}

} // namespace
} // namespace sound_test
