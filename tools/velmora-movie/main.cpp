// velmora-movie: makes movies of our own (drawn colour fields, a moving bar
// and a sine tone, see Platform/video/MovieMaker.h) and prints what the
// engine's decoder finds in a movie file.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/video/MovieDecoder.h"
#include "Platform/video/MovieMaker.h"

namespace {

const char* const kUsage = "usage: velmora-movie make [--size WxH] [--frames N] [--fps F] [--alpha] [--tone HZ] OUT\n"
                           "       velmora-movie print FILE\n";

// Returns the exit status 1, so a caller can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-movie: %s\n", message.c_str());
    return 1;
}

// The whole text has to be one number that fits an int: "60" passes, while "60fps", "+60" and an
// empty text fail. On failure value keeps what it held.
bool ParseInt(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    return error == std::errc() && rest == end;
}

int Make(int argc, char** argv)
{
    // Size and length get their defaults here; the frame rate, tone and alpha keep those of
    // Options unless an argument sets them.
    MovieMaker::Options options;
    options.mWidth = 320;
    options.mHeight = 240;
    options.mFrames = 60;
    std::string out;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches none of the value branches and ends
        // up as an unexpected argument.
        const bool hasValue = i + 1 < argc;
        if (arg == "--alpha") {
            options.mbAlpha = true;
        } else if (arg == "--size" && hasValue) {
            const std::string size = argv[++i];
            // The split is at the first 'x': "320x240" gives 320 and 240, while "320x240x2" leaves
            // "240x2" for the height, which ParseInt refuses.
            const size_t x = size.find('x');
            if (x == std::string::npos || !ParseInt(size.substr(0, x).c_str(), options.mWidth) ||
                !ParseInt(size.substr(x + 1).c_str(), options.mHeight))
                return Fail("--size takes WIDTHxHEIGHT, not \"" + size + "\"");
        } else if ((arg == "--frames" || arg == "--fps" || arg == "--tone") && hasValue) {
            // The reference picks the field to fill, so the three options share one parse and one
            // error.
            int& value = arg == "--frames" ? options.mFrames
                         : arg == "--fps"  ? options.mFramesPerSecond
                                           : options.mToneHz;
            // The index moves on here, so argv[i] in the message below is the refused value and
            // not the option.
            if (!ParseInt(argv[++i], value))
                return Fail(arg + " takes a whole number, not \"" + argv[i] + "\"");
        } else if (arg.rfind("--", 0) == 0 || !out.empty()) {
            // Catches unknown options as well as a second output name.
            return Fail("unexpected argument \"" + arg + "\"");
        } else {
            out = arg;
        }
    }
    if (out.empty())
        return Fail("make needs an output file");
    std::string error;
    if (!MovieMaker::MakeFile(options, out, error))
        return Fail(out + ": " + error);
    return 0;
}

int Print(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(std::string(path) + ": cannot be read");
    // The extra parentheses keep this from being read as a function declaration. The bytes are
    // declared before file and decoder, and so are destroyed after them.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MovieFileMemory file(bytes);
    MovieDecoder decoder;
    if (!decoder.Open(file))
        return Fail(std::string(path) + ": not a movie the engine plays (" + decoder.GetError() + ")");
    // Read only once Open has succeeded.
    const MovieDecoder::Info& info = decoder.GetInfo();
    std::printf("video\t%s\n", info.mVideoCodec.c_str());
    std::printf("size\t%dx%d\n", info.mWidth, info.mHeight);
    std::printf("alpha\t%s\n", info.mbAlpha ? "yes" : "no");
    std::printf("fps\t%g\n", info.mFramesPerSecond);
    std::printf("frames\t%d\n", info.mFrameCount);
    std::printf("duration\t%.3f\n", info.mDuration);
    if (info.mbSound)
        std::printf("sound\t%s\t%d Hz\t%d channel%s\n", info.mSoundCodec.c_str(), info.mSoundRate, info.mSoundChannels,
                    info.mSoundChannels == 1 ? "" : "s");
    else
        std::printf("sound\tnone\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Make checks its own arguments and fails with status 1. Print needs exactly one file;
    // anything else gets the usage text and status 2.
    if (argc >= 2 && std::strcmp(argv[1], "make") == 0)
        return Make(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "print") == 0)
        return Print(argv[2]);
    std::fputs(kUsage, stderr);
    return 2;
}
