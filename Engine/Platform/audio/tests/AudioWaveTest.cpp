/*
 * Builds small wave files in memory, each with one departure from a plain 8000 Hz file, and checks
 * what AudioWave::Parse makes of them. Build turns a Layout into bytes, and a table pairs each
 * Layout with the result, byte count and sample format expected. Refused files must also leave the
 * byte count at 0 and the format at none.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/audio/AudioWave.h"
#include "support/ByteWriter.h"

namespace audio_wave_test {
namespace {

using velmora_test::ByteWriter;

struct Layout {
    int channels = 1;
    int bits = 16;
    int tag = 1;
    int fmtLength = 16;
    bool chunkBefore = false;
    bool dataFirst = false;
    // The length written in the data chunk's header; `present` is how many bytes really follow it.
    uint32_t claimed = 8;
    uint32_t present = 8;
};

std::vector<uint8_t> Build(const Layout& l)
{
    ByteWriter fmt;
    fmt.Raw("fmt ", 4).U32(uint32_t(l.fmtLength)).U16(uint16_t(l.tag)).U16(uint16_t(l.channels)).U32(8000);
    fmt.U32(8000u * uint32_t(l.channels * l.bits / 8)).U16(uint16_t(l.channels * l.bits / 8)).U16(uint16_t(l.bits));
    for (int i = 16; i < l.fmtLength; ++i)
        fmt.U8(0);
    ByteWriter data;
    data.Raw("data", 4).U32(l.claimed);
    for (uint32_t i = 0; i < l.present; ++i)
        data.U8(uint8_t(i));
    ByteWriter file;
    // The RIFF length stays 0, so the accepted cases also show that Parse does not depend on it.
    file.Raw("RIFF", 4).U32(0).Raw("WAVE", 4);
    // RIFF chunks start on even offsets: the length says 3, and the extra zero byte must be
    // skipped to find the next chunk.
    if (l.chunkBefore)
        file.Raw("LIST", 4).U32(3).Raw("abc", 3).U8(0);
    if (l.dataFirst)
        file.Append(data.Get()).Append(fmt.Get());
    else
        file.Append(fmt.Get()).Append(data.Get());
    return file.Get();
}

TEST(AudioWaveTest, FindsTheSamplesOfPcmWaveFilesAndRefusesTheRest)
{
    struct Case {
        const char* what;
        Layout layout;
        AudioResult result;
        uint32_t bytes;
        AudioSampleFormat format;
    };
    // In the cut-short case 64 bytes are claimed and 7 present; a stereo 16-bit frame takes 4, so
    // one whole frame of 4 bytes remains.
    const Case cases[] = {
        {"16-bit mono", {}, eAudioOk, 8, eAudioFormatPcm16},
        {"8-bit stereo", {2, 8}, eAudioOk, 8, eAudioFormatPcm8},
        {"a padded chunk before", {1, 16, 1, 16, true}, eAudioOk, 8, eAudioFormatPcm16},
        {"a longer format chunk", {1, 16, 1, 18}, eAudioOk, 8, eAudioFormatPcm16},
        {"data cut short keeps whole frames", {2, 16, 1, 16, false, false, 64, 7}, eAudioOk, 4, eAudioFormatPcm16},
        {"24-bit", {1, 24}, eAudioErrFormat, 0, eAudioFormatNone},
        {"three channels", {3, 16}, eAudioErrFormat, 0, eAudioFormatNone},
        {"not PCM", {1, 16, 3}, eAudioErrFormat, 0, eAudioFormatNone},
        {"format chunk too short", {1, 16, 1, 14}, eAudioErrFormat, 0, eAudioFormatNone},
        {"data before the format", {1, 16, 1, 16, false, true}, eAudioErrFormat, 0, eAudioFormatNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file = Build(c.layout);
        AudioWave wave;
        ASSERT_EQ(AudioWave::Parse(file.data(), uint32_t(file.size()), &wave), c.result);
        EXPECT_EQ(wave.mDataBytes, c.bytes);
        EXPECT_EQ(wave.mFormat, c.format);
        if (c.result == eAudioOk) {
            // The data chunk comes last in every accepted layout, so its offset plus the bytes
            // present is the file's size.
            EXPECT_EQ(wave.mDataOffset + c.layout.present, file.size());
            EXPECT_EQ(wave.mFrequency, 8000);
            EXPECT_EQ(wave.mChannels, c.layout.channels);
        }
    }
    // Eleven bytes, one short of the 12-byte RIFF header.
    const uint8_t shortFile[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'};
    AudioWave wave;
    EXPECT_EQ(AudioWave::Parse(shortFile, sizeof(shortFile), &wave), eAudioErrFormat);
    EXPECT_EQ(AudioWave::Parse(nullptr, 0, &wave), eAudioErrFormat);
}

} // namespace
} // namespace audio_wave_test
