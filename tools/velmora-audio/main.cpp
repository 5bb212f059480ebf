// velmora-audio: makes and shows the sound files of fixtures and the sample
// game. Tones and chords as wave or Ogg Vorbis files (with --cut, only their
// first bytes: a damaged file for tests), "aud" audio files over
// an Ogg Vorbis stream and "vox" voice lines of Speex packets (enciphered with
// --encrypt, the key from VELMORA_KEY_FILE); `print` shows a header. Every
// file is written in place of the old one only when whole. Errors: one line on
// stderr, exit status 1.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ToolFolderEngine.h"
#include "common/ToolSupport.h"
#include "media/sound/AudioData.h"
#include "media/sound/OggVorbisEncode.h"
#include "media/sound/VoiceData.h"
#include "media/sound/VoiceEncode.h"
#include "Platform/audio/AudioWave.h"
#include "Platform/os/DiskFile.h"
#include "ToneWriter.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::eLocalization>;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-audio: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    return Fail("usage: velmora-audio tone [--freq HZ ...] [--seconds S] [--rate HZ] [--sequence] [--sweep] "
                "[--channels N [--split]] [--cut BYTES] OUT.wav|OUT.ogg | aud IN.ogg OUT.aud | vox [--encrypt] IN.wav "
                "OUT.vox | print FILE");
}

// Compares exactly, capitals included: "a.WAV" does not end in ".wav".
bool EndsWith(const std::string& text, const char* ending)
{
    const size_t length = std::strlen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

// The number must fill the whole text, so "440Hz", a leading space and an empty argument are
// refused. from_chars ignores the locale: the decimal sign is a point everywhere.
bool ParseNumber(const char* text, double* value)
{
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, *value);
    return error == std::errc() && stop == end;
}

// Gives the shortest text that reads back as the same float, so 0.1f prints as 0.1 and not as
// 0.100000001.
std::string Number(float value)
{
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof(text), value);
    return error == std::errc() ? std::string(text, end) : "?";
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    DiskFile file;
    if (!file.Open(path, DiskFile::eModeRead)) {
        *error = "cannot read \"" + path + "\": " + tool_support::LastFileErrorCause();
        return false;
    }
    const int64_t size = file.GetSize();
    // Checked before the buffer is sized, so a huge file costs no memory. Exactly 256 MiB still
    // passes.
    if (size < 0 || size > (int64_t(256) << 20)) {
        *error = "\"" + path + "\" is too large";
        return false;
    }
    bytes->resize(size_t(size));
    // Getting fewer bytes than the size promised counts as a failure, so a caller that goes on has
    // the whole file.
    if (file.Read(bytes->data(), size) != size) {
        *error = "cannot read \"" + path + "\": " + tool_support::LastFileErrorCause();
        return false;
    }
    return true;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    DiskFile file;
    // The steps run in order and the first that fails ends the chain. Close is given a check that
    // reads the file back and compares it byte for byte with what was meant to be written.
    if (!file.Open(path, DiskFile::eModeWrite) ||
        file.Write(bytes.data(), int64_t(bytes.size())) != int64_t(bytes.size()) ||
        !file.Close([&bytes](DiskFile& written) {
            std::vector<uint8_t> back(bytes.size());
            return written.Read(back.data(), int64_t(back.size())) == int64_t(back.size()) && back == bytes;
        })) {
        *error = "cannot write \"" + path + "\": " + tool_support::LastFileErrorCause();
        return false;
    }
    return true;
}

// Gets the arguments after the command word, so index 0 is already an option or the output name.
// All options are parsed before they are checked against each other, which leaves their order
// free.
int Tone(int argc, char** argv)
{
    ToneShape shape;
    // Kept apart from the shape so that the first --freq replaces the default of 440 Hz and does
    // not add to it.
    std::vector<double> frequencies;
    std::string out;
    // Kept bytes of a cut file (for tests of damaged sounds); 0 keeps all.
    size_t cut = 0;
    // The tone on every channel, or with --split each channel playing one
    // of the frequencies alone.
    int channels = 1;
    bool split = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        double value = 0.0;
        if (arg == "--sequence") {
            shape.mbSequence = true;
        } else if (arg == "--sweep") {
            shape.mbSweep = true;
        } else if (arg == "--split") {
            split = true;
        } else if (arg == "--channels") {
            // Converting to int and back shows up fractions: 2.5 becomes 2, which differs from
            // 2.5, and is refused.
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], &value) || value < 1.0 || value > 8.0 ||
                value != double(int(value)))
                return Fail("--channels takes a whole number from 1 to 8");
            ++i;
            channels = int(value);
        } else if (arg == "--cut") {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], &value) || value < 1.0 || value != double(size_t(value)))
                return Fail("--cut takes a whole number of bytes, at least 1");
            ++i;
            cut = size_t(value);
        } else if (arg == "--freq" || arg == "--seconds" || arg == "--rate") {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], &value))
                return Fail(arg + " takes a number");
            ++i;
            if (arg == "--freq") {
                if (value <= 0.0 || value > 20000.0)
                    return Fail("a frequency must lie above 0 and up to 20000 Hz");
                frequencies.push_back(value);
            } else if (arg == "--seconds") {
                if (value <= 0.0 || value > 600.0)
                    return Fail("the length must lie above 0 and up to 600 seconds");
                shape.mSeconds = value;
            } else {
                if (value < 8000.0 || value > 96000.0 || value != double(int(value)))
                    return Fail("the rate must be a whole number from 8000 to 96000 Hz");
                shape.mRate = int(value);
            }
        } else if (out.empty() && arg.rfind("--", 0) != 0) {
            // Only the first bare argument becomes the output. A second one, or an unknown option,
            // goes on to the usage line.
            out = arg;
        } else {
            return Usage();
        }
    }
    if (out.empty())
        return Usage();
    if (!frequencies.empty())
        shape.mFrequencies = frequencies;
    if (shape.mbSweep && shape.mbSequence)
        return Fail("--sweep and --sequence do not go together");
    // A sweep or a sequence needs the whole list of frequencies, while --split leaves each channel
    // just one of them.
    if (split && (shape.mbSweep || shape.mbSequence))
        return Fail("--split gives each channel one frequency: no --sweep or --sequence");
    if (channels > 2 && EndsWith(out, ".ogg"))
        return Fail("an Ogg file holds one or two channels; more go in a wave file");
    // With a single channel --split changes nothing: MakeTone then mixes all the frequencies
    // together.
    const std::vector<int16_t> samples = channels > 1 ? MakeChannels(shape, channels, split) : MakeTone(shape);
    // A length of 0.00001 seconds at 22050 Hz comes to 0.2 samples, rounded down to none.
    if (samples.empty())
        return Fail("the tone is too short to hold a sample");
    std::vector<uint8_t> bytes;
    if (EndsWith(out, ".wav"))
        bytes = WaveBytes(samples, shape.mRate, channels);
    else if (EndsWith(out, ".ogg"))
        bytes = EncodeOggVorbis(samples, shape.mRate, 0.3f, channels);
    else
        return Fail("the output must end in .wav or .ogg: \"" + out + "\"");
    // Only the Ogg encoder can bring this about, since WaveBytes writes its 44 header bytes in any
    // case.
    if (bytes.empty())
        return Fail("the Ogg Vorbis encoder refuses the rate " + std::to_string(shape.mRate));
    // A cut that removes nothing would leave an undamaged file, so it is refused. The default tone
    // as a wave file takes 44 + 22050 * 2 = 44144 bytes, which makes 44143 the largest cut
    // allowed.
    if (cut > 0) {
        if (cut >= bytes.size())
            return Fail("--cut " + std::to_string(cut) + " keeps the whole file of " + std::to_string(bytes.size()) +
                        " bytes");
        bytes.resize(cut);
    }
    std::string error;
    return WriteWhole(out, bytes, &error) ? 0 : Fail(error);
}

// Puts the Ogg Vorbis bytes, unchanged, behind an audio header. Length, channels and rate come
// from probing the stream and not from the user, so header and data agree.
int Aud(const std::string& in, const std::string& out)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWhole(in, &bytes, &error))
        return Fail(error);
    int channels = 0, rate = 0;
    double seconds = 0.0;
    if (!ProbeOgg(bytes, &channels, &rate, &seconds))
        return Fail("\"" + in + "\" is not an Ogg Vorbis stream");
    Engine engine(out);
    AudioData audio;
    const size_t slash = in.rfind('/');
    // Only the last part of the path is stored, so the result does not depend on the folder the
    // input was in.
    audio.mFilename = (slash == std::string::npos ? in : in.substr(slash + 1)).c_str();
    audio.mLength = float(seconds);
    audio.mChannels = uint16_t(channels);
    audio.mBitsPerSample = 16;
    audio.mSamplesPerSec = uint32_t(rate);
    // These fields describe the sound as 16-bit samples, not the compressed bytes. Stereo at 44100
    // Hz gives a block of 4 bytes and 176400 bytes per second.
    audio.mBlockAlign = uint16_t(channels * 2);
    audio.mAvgBytesPerSec = uint32_t(rate) * audio.mBlockAlign;
    audio.mFormatTag = 1;
    // The bytes are moved away here, so everything that needs them, such as ProbeOgg, has to come
    // before.
    audio.SetDataBuffer(std::move(bytes));
    if (!audio.WriteFile(engine.EnginePath()))
        return Fail("cannot write \"" + out + "\": " + tool_support::LastFileErrorCause());
    return 0;
}

// Reads a wave file, mixes it down to mono 16-bit samples, encodes these as voice packets and
// writes the result, with the packets enciphered if asked.
int Vox(bool encrypt, const std::string& in, const std::string& out)
{
    // A missing key is reported before any input is read or encoded.
    if (encrypt) {
        const std::string problem = tool_support::CipherKeyProblem();
        if (!problem.empty())
            return Fail("cannot encrypt without the cipher key: " + problem);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWhole(in, &bytes, &error))
        return Fail(error);
    AudioWave wave;
    if (AudioWave::Parse(bytes.data(), uint32_t(bytes.size()), &wave) != eAudioOk)
        return Fail("\"" + in + "\" is not a PCM wave file of 8 or 16 bits");
    // Mono 16-bit: channels averaged, 8-bit samples widened.
    const int frameBytes = wave.mChannels * (wave.mFormat == eAudioFormatPcm16 ? 2 : 1);
    // Counts whole frames only. In 16-bit stereo a frame is 4 bytes, so 10 data bytes give 2
    // samples and the last 2 bytes are dropped.
    std::vector<int16_t> samples(wave.mDataBytes / uint32_t(frameBytes));
    for (size_t i = 0; i < samples.size(); ++i) {
        // Summed as int, because two loud 16-bit channels together overflow 16 bits. 16-bit
        // samples are put together low byte first. 8-bit samples are unsigned around 128, so 0
        // becomes -32768, 128 becomes 0 and 255 becomes 32512.
        int sum = 0;
        for (int c = 0; c < wave.mChannels; ++c) {
            const uint8_t* at = bytes.data() + wave.mDataOffset + i * size_t(frameBytes);
            if (wave.mFormat == eAudioFormatPcm16)
                sum += int16_t(uint16_t(at[2 * c] | at[2 * c + 1] << 8));
            else
                sum += (int(at[c]) - 128) * 256;
        }
        // An average lies between its smallest and largest input, so it fits 16 bits again. The
        // division rounds toward zero.
        samples[i] = int16_t(sum / wave.mChannels);
    }
    const char* encodeError = nullptr;
    // A null result means failure, with the reason left in encodeError.
    std::unique_ptr<VoiceData> voice = EncodeVoice(samples.data(), samples.size(), wave.mFrequency, 8, &encodeError);
    if (!voice)
        return Fail("cannot encode \"" + in + "\": " + encodeError);
    Engine engine(out);
    voice->SetName(engine.mName.c_str());
    // Has to stand between encoding and writing: it needs the finished packets, and WriteFile must
    // come after it for the file to hold them enciphered.
    if (encrypt && !voice->EncryptPackets())
        return Fail("cannot encrypt the packets of \"" + out + "\"");
    if (!voice->WriteFile(engine.EnginePath()))
        return Fail("cannot write \"" + out + "\": " + tool_support::LastFileErrorCause());
    return 0;
}

// Loads the file through the engine's own loaders and prints the fields they filled in, so a file
// that the loader refuses is reported with the loader's reason.
int Print(const std::string& path)
{
    DiskFile probe;
    // Opened only to tell a file that cannot be read from one with bad contents; the loaders below
    // find the file for themselves by its engine name.
    if (!probe.Open(path, DiskFile::eModeRead))
        return Fail("cannot read \"" + path + "\": " + tool_support::LastFileErrorCause());
    probe.Abandon();
    Engine engine(path);
    const char* error = nullptr;
    // The ending of the name alone chooses the loader; the contents are not looked at first.
    if (EndsWith(path, ".vox")) {
        std::unique_ptr<VoiceData> voice = VoiceData::Load(engine.mName.c_str(), &error);
        if (!voice)
            return Fail("\"" + path + "\" is not a usable voice: " + error);
        std::printf("voice %s\nencrypted %s\nmode %d\nrate %d\nframe %d\npackets %d\npacket bytes %d\n"
                    "data offset %d\nlength %s\n",
                    engine.mName.c_str(), voice->mbEncrypted ? "yes" : "no", voice->mMode, voice->mSampleRate,
                    voice->mPacketSamples, voice->GetPacketCount(), voice->mAllPacketsSize, voice->GetDataOffset(),
                    Number(voice->mLength).c_str());
        return 0;
    }
    if (EndsWith(path, ".aud")) {
        std::unique_ptr<AudioData> audio = AudioData::Load(engine.mName.c_str(), &error);
        if (!audio)
            return Fail("\"" + path + "\" is not a usable audio file: " + error);
        std::printf("audio %s\nfilename %s\nlength %s\nchannels %d\nrate %u\nbits %d\ndata offset %d\ndata size %d\n",
                    engine.mName.c_str(), audio->mFilename.c_str(), Number(audio->mLength).c_str(), audio->mChannels,
                    audio->mSamplesPerSec, audio->mBitsPerSample, audio->GetDataOffset(), audio->GetDataSize());
        return 0;
    }
    return Fail("print takes a .vox or .aud file: \"" + path + "\"");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    if (!tool_support::ArmFaultsFromEnvironment())
        return Fail("VELMORA_FAULT names no fault");
    const std::string command = argv[1];
    // Skips the program name and the command. Tone checks the number of its arguments itself, as
    // its options may repeat.
    if (command == "tone")
        return Tone(argc - 2, argv + 2);
    if (command == "aud" && argc == 4)
        return EndsWith(argv[3], ".aud") ? Aud(argv[2], argv[3]) : Fail("the output must end in .aud");
    // The files are always the last two arguments, so counting from the end serves both forms.
    // Five arguments get this far only with --encrypt in front, which is why argc == 5 can stand
    // for the flag below.
    if (command == "vox" && (argc == 4 || (argc == 5 && std::strcmp(argv[2], "--encrypt") == 0))) {
        const std::string out = argv[argc - 1];
        if (!EndsWith(out, ".vox"))
            return Fail("the output must end in .vox");
        return Vox(argc == 5, argv[argc - 2], out);
    }
    if (command == "print" && argc == 3)
        return Print(argv[2]);
    return Usage();
}
