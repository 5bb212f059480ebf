// velmora-texture: turns PNG images into DDS textures and texture files
// (".d3dtx") in a chosen format with their mips, converts and resizes DDS textures the way the engine loads them,
// writes a texture's top level back to PNG, and prints DDS headers. Errors: one
// line on stderr naming the cause, exit status 1, the output file untouched.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ToolFolderEngine.h"
#include "common/ToolSupport.h"
#include "core/console/ConsoleBase.h"
#include "core/text/TextBuffer.h"
#include "core/thread/Thread.h"
#include "DdsHeaderText.h"
#include "meta/MetaStream.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/image/dds/DdsFile.h"
#include "Platform/image/FormatHelpers.h"
#include "Platform/image/ImageFromDds.h"
#include "Platform/image/MipGeneration.h"
#include "Platform/image/PngFile.h"
#include "Platform/image/SurfaceFormatName.h"
#include "Platform/image/texels/TexelCodec.h"
#include "Platform/os/DiskFile.h"
#include "Platform/os/PosixError.h"
#include "render/device/RenderDevice.h"
#include "render/textures/Z6Texture.h"

namespace {

// Larger inputs are no texture this tool makes.
constexpr int64_t kMaxInputBytes = int64_t(Image::kMaxBytes) + 4096;

// The engine's messages (level 0: a DDS the loader refuses, say) wait here:
// they explain a failure, and a tool that succeeds says nothing. Its traces
// are dropped.
class HeldEngineLines : public FunctionBase {
public:
    // Equality is identity: two listeners holding the same lines still count as different.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    // The value is cast without a check, so this listener belongs only where the values passed are
    // TextBuffer lines. The text is copied into a string and does not depend on the line after the
    // call returns.
    void Call(void* value, MetaClassDescription*) override
    {
        const auto* line = static_cast<const TextBuffer::Line*>(value);
        if (line->mLevel == 0)
            mLines.emplace_back(line->mpText);
    }
    void PrintAll()
    {
        for (const std::string& line : mLines)
            std::fprintf(stderr, "velmora-texture: %s\n", line.c_str());
        // Clearing keeps a line from being printed twice if PrintAll runs again.
        mLines.clear();
    }

private:
    std::vector<std::string> mLines;
};

// Null until main has set up the console, which is why Fail tests it: a failure before that point
// prints only its own message.
HeldEngineLines* sHeldEngineLines = nullptr;

// Prints the held engine lines first and the tool's own message last, then returns the exit
// status, so a caller can end with "return Fail(...)".
int Fail(const std::string& message)
{
    if (sHeldEngineLines)
        sHeldEngineLines->PrintAll();
    std::fprintf(stderr, "velmora-texture: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    return Fail(
        "usage: velmora-texture convert [--format NAME] [--levels N] [--size WxH] [--encrypt] [--may-skip-levels]"
        " IN.png|IN.dds OUT.dds|OUT.png|OUT.d3dtx"
        " | print FILE.dds");
}

// On false, error holds the message and bytes may be partly filled, so callers use bytes only
// after true.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    DiskFile file;
    if (!file.Open(path, DiskFile::eModeRead)) {
        error = "cannot read \"" + path + "\": " + tool_support::LastFileErrorCause();
        return false;
    }
    const int64_t size = file.GetSize();
    // Checked before the resize, so an oversized file is refused without allocating memory for it.
    if (size < 0 || size > kMaxInputBytes) {
        error = "\"" + path + "\" is too large to be a texture";
        return false;
    }
    bytes.resize(size_t(size));
    // A short read counts as a failure: the buffer already has the full size, and its tail would
    // otherwise pass for zero bytes of the file.
    if (file.Read(bytes.data(), size) != size) {
        error = "cannot read \"" + path + "\": " + tool_support::LastFileErrorCause();
        return false;
    }
    return true;
}

// A replacing write, read back before it takes the target's place.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    // Clears any error left by earlier calls, so that the cause named in the message below belongs
    // to this write.
    PosixError::SetLast(0);
    DiskFile file;
    if (file.Open(path, DiskFile::eModeWrite) &&
        file.Write(bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size()) &&
        file.Close([&bytes](DiskFile& written) {
            // One byte more than was written, so a file that came out too long is noticed: after
            // writing 100 bytes the read asks for 101 and must get exactly 100. It also keeps the
            // buffer non-empty when there is nothing to write.
            std::vector<uint8_t> back(bytes.size() + 1);
            return written.Read(back.data(), int64_t(back.size())) == int64_t(bytes.size()) &&
                   std::memcmp(back.data(), bytes.data(), bytes.size()) == 0;
        }))
        return true;
    // Reached whichever of open, write or the checked close failed, so Abandon is also called on a
    // file that never opened.
    file.Abandon();
    error = "cannot write \"" + path + "\": " + tool_support::LastFileErrorCause() + "; the file is unchanged";
    return false;
}

// Only the text is lowered, so the suffix must be given in lower case: "WOOD.PNG" matches ".png",
// but nothing matches ".PNG". The cast to unsigned char is needed because tolower is undefined for
// negative values other than EOF.
bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    }
    return true;
}

// Accepts plain decimal digits only. "12x" fails because parsing stops before the end, the empty
// string and "-1" fail for want of a digit, and 4294967296 fails as out of range. The value may
// already be changed when the result is false, as "12x" leaves 12 in it.
bool ParseNumber(const char* text, uint32_t& value)
{
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Splits at the first lower-case x: "512x256" gives 512 and 256. "512x" fails on its empty second
// half, and "512x256x3" fails because "256x3" is not a whole number.
bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height)
{
    const size_t x = text.find('x');
    return x != std::string::npos && ParseNumber(text.substr(0, x).c_str(), width) &&
           ParseNumber(text.substr(x + 1).c_str(), height) && width > 0 && height > 0 && width <= Image::kMaxSide &&
           height <= Image::kMaxSide;
}

// Zero, or eFormatUnknown, means the option was not given. Convert refuses an explicit zero for
// levels and size, so the two cannot be confused. FromPng and FromDds each choose their own
// defaults for what is left out.
struct ConvertOptions {
    SurfaceFormat mFormat = eFormatUnknown;
    uint32_t mLevels = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    // Texture files only.
    bool mbEncrypted = false;
    bool mbMaySkipLevels = false;
};

// Decodes the PNG, then fills the whole mip chain of the requested image from that one picture.
// Unlike FromDds, it does not refuse a size larger than the source.
bool FromPng(const std::vector<uint8_t>& bytes, const std::string& path, const ConvertOptions& options, Image& image,
             std::string& error)
{
    Image source;
    std::string why;
    if (!PngFile::Read(bytes.data(), bytes.size(), source, &why)) {
        error = "\"" + path + "\" cannot be read: " + why;
        return false;
    }
    const uint32_t width = options.mWidth ? options.mWidth : source.GetWidth();
    const uint32_t height = options.mHeight ? options.mHeight : source.GetHeight();
    const uint32_t fullChain = GetFullMipLevelCount(width, height);
    // Tested ahead of Allocate so that the message can name the limit. A 256x64 texture has 9
    // levels, from 256x64 down to 1x1, so asking for 10 stops here. A count of 0, meaning none was
    // asked for, passes and goes on to Allocate.
    if (options.mLevels > fullChain) {
        error = "a " + std::to_string(width) + "x" + std::to_string(height) + " texture has at most " +
                std::to_string(fullChain) + " levels";
        return false;
    }
    const SurfaceFormat format = options.mFormat ? options.mFormat : eFormatA8R8G8B8;
    if (!image.Allocate(format, width, height, options.mLevels) || !FillMipLevels(image, 0, source.GetLevel(0))) {
        error = "the texture asked for is too large";
        return false;
    }
    return true;
}

// Reads the file twice: DdsFile::Read supplies the level count and the dimensions used in
// messages, then CreateImageFromDds makes the image from the same bytes.
bool FromDds(const std::vector<uint8_t>& bytes, const std::string& path, const ConvertOptions& options, Image& image,
             std::string& error)
{
    DdsFile::Contents dds;
    const char* reason = nullptr;
    if (!DdsFile::Read(bytes.data(), bytes.size(), dds, &reason)) {
        error = "\"" + path + "\" cannot be read: " + reason;
        return false;
    }
    ImageRequest request;
    request.mWidth = options.mWidth;
    request.mHeight = options.mHeight;
    // Unless asked, the file keeps its own chain: converting a texture to its
    // own format gives back the same bytes.
    request.mLevels = options.mLevels ? options.mLevels : dds.mLevelCount;
    request.mFormat = options.mFormat;
    // The loader names the cause on the console, which this tool prints.
    if (!CreateImageFromDds(bytes.data(), bytes.size(), request, image, path.c_str()))
        return false;
    // The loader can succeed with an image of another size than the one requested, so the result
    // is compared too. If 1024x1024 is asked of a 512x512 file and 512x512 comes back, the
    // conversion fails and the message gives the file's own size.
    if ((options.mWidth && image.GetWidth() != options.mWidth) ||
        (options.mHeight && image.GetHeight() != options.mHeight)) {
        error = "a DDS texture is made smaller, never larger: \"" + path + "\" is " + std::to_string(dds.mWidth) + "x" +
                std::to_string(dds.mHeight);
        return false;
    }
    return true;
}

// A texture file holding the DDS image, written by the engine's own writer
// (which reads it back before it replaces anything). Images live on a device
// of CPU memory: the tool has no GPU.
int WriteTextureFile(const std::string& in, const std::string& out, const std::vector<uint8_t>& dds,
                     const ConvertOptions& options)
{
    // Checked before any engine or device is set up, and whether or not encryption was asked for:
    // without the key no texture file is written.
    const std::string keyProblem = tool_support::CipherKeyProblem();
    if (!keyProblem.empty())
        return Fail("cannot write \"" + out + "\" without the cipher key: " + keyProblem);
    tool_support::ToolFolderEngine engine(out);
    GfxRef<RecordingDevice> device = RecordingDevice::Create(16, 16);
    device->GetTrace().SetEnabled(false);
    // The device must be lent before the texture is created. The local reference keeps it alive
    // until after the loan is withdrawn below.
    RenderDevice::LendDevice(device.Get());
    bool made = false, written = false;
    {
        // The inner scope destroys the texture while the device is still lent; moving the
        // declaration outside would let the texture outlive the loan.
        Z6Texture texture;
        texture.mName = engine.mName.c_str();
        const size_t slash = in.rfind('/');
        // Only the file name is recorded, without its folders: "art/wood.png" is stored as
        // "wood.png".
        texture.mImportName = (slash == std::string::npos ? in : in.substr(slash + 1)).c_str();
        made = texture.CreateFromDdsImage(dds.data(), dds.size());
        if (made) {
            texture.mbEncrypted = options.mbEncrypted;
            texture.mFlags.Set(Z6Texture::eFlagMaySkipLevels, options.mbMaySkipLevels);
            PosixError::SetLast(0);
            written = MetaStream::WriteObjectFile(engine.EnginePath(), &texture, GetMetaClassDescription<Z6Texture>());
        }
    }
    RenderDevice::LendDevice(nullptr);
    // Tested before the write result, since written also stays false when no texture was made and
    // would blame the output file instead.
    if (!made)
        return Fail("\"" + in + "\" makes no texture: a device takes block-compressed sizes in whole blocks only");
    if (!written)
        return Fail("cannot write \"" + out + "\": " + tool_support::LastFileErrorCause() + "; the file is unchanged");
    return 0;
}

int Convert(int argc, char** argv)
{
    ConvertOptions options;
    // Options start after the program name and the command.
    int at = 2;
    // The condition guarantees that a value follows, so argv[at + 1] can be read. For "convert
    // --encrypt --levels 3 a.png b.d3dtx", at goes 2, 3, 5 and stops at a.png, leaving the two
    // paths the count below requires. A repeated option overrides its earlier value.
    for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
        const std::string option = argv[at];
        const char* value = argv[at + 1];
        if (option == "--encrypt" || option == "--may-skip-levels") {
            (option == "--encrypt" ? options.mbEncrypted : options.mbMaySkipLevels) = true;
            --at; // a switch takes no value
            continue;
        }
        if (option == "--format") {
            options.mFormat = FindSurfaceFormat(value);
            if (!options.mFormat)
                return Fail(std::string("unknown format \"") + value + "\"");
            // A format can have a known name and still have no conversion, hence the second test
            // with its own message.
            if (!TexelCodec::IsConvertibleFormat(options.mFormat))
                return Fail(std::string("textures are not converted to ") + value);
        } else if (option == "--levels") {
            if (!ParseNumber(value, options.mLevels) || options.mLevels == 0 || options.mLevels > Image::kMaxLevels)
                return Fail(std::string("the level count must be 1 to 16, not \"") + value + "\"");
        } else if (option == "--size") {
            if (!ParseSize(value, options.mWidth, options.mHeight))
                return Fail(std::string("the size must be WIDTHxHEIGHT, each 1 to 16384, not \"") + value + "\"");
        } else {
            return Fail("unknown option " + option);
        }
    }
    if (argc - at != 2)
        return Usage();
    const std::string in = argv[at], out = argv[at + 1];

    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadFile(in, bytes, error))
        return Fail(error);
    Image image;
    // The kind of input is decided by its leading bytes, not its extension, so a misnamed file
    // still converts. The size tests come first because memcmp must not read past a short file.
    const bool isDds = bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
    const bool isPng = bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    if (!isDds && !isPng)
        return Fail("\"" + in + "\" is neither a PNG nor a DDS image");
    if (!(isDds ? FromDds(bytes, in, options, image, error) : FromPng(bytes, in, options, image, error)))
        return error.empty() ? 1 : Fail(error);

    // The output path has not been touched up to here, so a failure in parsing, reading or
    // converting leaves an existing file as it was.
    std::vector<uint8_t> written;
    if (EndsWith(out, ".d3dtx")) {
        // A texture file is always made from DDS bytes, even when the input was a PNG, because
        // WriteTextureFile builds its texture from a DDS image.
        if (!DdsFile::Write(image, written))
            return Fail(std::string("a DDS file cannot hold ") + GetSurfaceFormatName(image.GetFormat()));
        return WriteTextureFile(in, out, written, options);
    }
    if (EndsWith(out, ".png")) {
        // A PNG holds one picture, so the smaller levels are dropped. An output name that ends in
        // neither .d3dtx nor .png gets DDS data, whatever its extension.
        if (!PngFile::Write(image.GetLevel(0), written, &error))
            return Fail("cannot make a PNG of \"" + in + "\": " + error);
    } else if (!DdsFile::Write(image, written)) {
        return Fail(std::string("a DDS file cannot hold ") + GetSurfaceFormatName(image.GetFormat()));
    }
    return WriteFile(out, written, error) ? 0 : Fail(error);
}

int Print(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadFile(path, bytes, error))
        return Fail(error);
    DdsHeader header;
    if (!header.Read(bytes.data(), bytes.size()))
        return Fail(
            "\"" + path + "\" is not a DDS file: " +
            (bytes.size() < kDdsDataOffset ? "it is shorter than a DDS header" : "it does not start with \"DDS \""));
    // The header is printed before the levels are examined, so a file with a readable header but
    // unusable contents still shows its fields.
    std::fputs(DdsHeaderText(header).c_str(), stdout);
    DdsFile::Contents dds;
    const char* reason = nullptr;
    if (!DdsFile::Read(bytes.data(), bytes.size(), dds, &reason)) {
        // Pushes the header text out before the message goes to stderr, which keeps the two in
        // order when both reach the same terminal.
        std::fflush(stdout);
        return Fail("\"" + path + "\" cannot be read: " + reason);
    }
    std::printf("format\t%s\n", GetSurfaceFormatName(dds.mFormat));
    for (uint32_t i = 0; i < dds.mLevelCount; ++i) {
        uint64_t levelBytes = 0;
        GetSurfaceSize(dds.mLevels[i].mWidth, dds.mLevels[i].mHeight, dds.mFormat, &levelBytes, nullptr, nullptr);
        std::printf("level %u\t%ux%u\t%llu bytes\n", i, dds.mLevels[i].mWidth, dds.mLevels[i].mHeight,
                    static_cast<unsigned long long>(levelBytes));
    }
    std::printf("data\t%zu bytes", dds.mDataSize);
    // Bytes left once the header and the levels are taken off. The subtraction is unsigned, so it
    // must stay after the successful DdsFile::Read that supplies mDataSize.
    const size_t after = bytes.size() - kDdsDataOffset - dds.mDataSize;
    if (after)
        std::printf(", %zu more after the levels", after);
    std::printf("\n");
    return 0;
}

} // namespace

// The console and its listener are in place before either command runs, so engine messages are
// caught from the start. The console is a local that lives until the command has returned.
int main(int argc, char** argv)
{
    tool_support::QuietEngineTraces quiet;
    Thread::RecordMainThread();
    if (!tool_support::ArmFaultsFromEnvironment())
        return Fail("VELMORA_FAULT names no fault");
    ConsoleBase console;
    SetEngineConsole(&console);
    sHeldEngineLines = new HeldEngineLines;
    console.AddListener(sHeldEngineLines);
    // Four arguments are the least that can hold both paths; Convert checks the exact count once
    // the options are taken off.
    if (argc >= 4 && std::strcmp(argv[1], "convert") == 0)
        return Convert(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "print") == 0)
        return Print(argv[2]);
    return Usage();
}
