// velmora-font: rasterizes a TrueType font into a font file (".font") whose
// texture pages it holds, written by the engine's own writers, and prints a
// font file's metrics and glyphs back. Errors: one line on stderr naming the
// cause, exit status 1, the output file untouched.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ToolFolderEngine.h"
#include "common/ToolSupport.h"
#include "core/thread/Thread.h"
#include "FontRasterizer.h"
#include "meta/MetaStream.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "Platform/image/dds/DdsFile.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/font/Font.h"
#include "resource/Handle.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eRenderObjects>;

// Returns the exit status, so that a caller can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-font: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    return Fail("usage: velmora-font make [--size PIXELS] [--page SIZE] [--scale FACTOR] IN.ttf OUT.font"
                " | print FILE.font");
}

// The whole text must be the number: "", "24px", "-1" and values beyond 32 bits all fail, because
// from_chars must succeed and also stop at the end.
bool ParseNumber(const char* text, uint32_t& value)
{
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Accepts the words "inf" and "nan" as well, so the caller has to check the range.
bool ParseFloat(const char* text, float& value)
{
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Fonts hold their pages by value; the pages live on a device of CPU memory
// while the tool runs (it has no GPU).
class ToolDevice {
public:
    // The device is lent as a plain pointer while mDevice keeps it alive. The destructor's body
    // takes the loan back before the member is released, so RenderDevice is not left with a dead
    // device.
    ToolDevice()
    {
        mDevice = RecordingDevice::Create(16, 16);
        mDevice->GetTrace().SetEnabled(false);
        RenderDevice::LendDevice(mDevice.Get());
    }
    ~ToolDevice() { RenderDevice::LendDevice(nullptr); }
    ToolDevice(const ToolDevice&) = delete;
    ToolDevice& operator=(const ToolDevice&) = delete;

private:
    GfxRef<RecordingDevice> mDevice;
};

// Cuts at the last dot only: "menu.big.font" gives "menu.big", and a name without a dot comes back
// whole.
std::string StemOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Checks all arguments and the cipher key before any rasterizing, then builds the Font in memory
// and writes it as the last step, so a failure on the way returns before the write.
int Make(int argc, char** argv)
{
    RasterOptions options;
    float scale = 1.0f;
    int at = 2;
    // Options come in pairs ahead of the file names. The bound at + 1 < argc guarantees that a
    // value exists, and the first argument without "--" ends the loop.
    for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
        const std::string option = argv[at];
        const char* value = argv[at + 1];
        if (option == "--size") {
            if (!ParseNumber(value, options.mPixelSize) || options.mPixelSize < 4 || options.mPixelSize > 256)
                return Fail(std::string("the size must be 4 to 256 pixels, not \"") + value + "\"");
        } else if (option == "--page") {
            // A power of two shares no bit with its predecessor: 256 & 255 is 0, while 300 & 299
            // is 296. Zero would pass that test too, but the lower bound has already refused it.
            if (!ParseNumber(value, options.mPageSize) || options.mPageSize < 16 || options.mPageSize > 4096 ||
                (options.mPageSize & (options.mPageSize - 1)) != 0)
                return Fail(std::string("the page size must be a power of two from 16 to 4096, not \"") + value + "\"");
        } else if (option == "--scale") {
            // Written as !(scale > 0) because every comparison with NaN is false; scale <= 0 would
            // let NaN through. The upper bound stops infinity.
            if (!ParseFloat(value, scale) || !(scale > 0.0f) || scale > 1000.0f)
                return Fail(std::string("the scale must be above 0 and at most 1000, not \"") + value + "\"");
        } else {
            return Fail("unknown option " + option);
        }
    }
    if (argc - at != 2)
        return Usage();
    const std::string in = argv[at], out = argv[at + 1];

    // Meta streams encipher their blocks with the engine's key.
    const std::string keyProblem = tool_support::CipherKeyProblem();
    if (!keyProblem.empty())
        return Fail("cannot write \"" + out + "\" without the cipher key: " + keyProblem);
    RasterFont raster;
    std::string error;
    if (!RasterizeFont(in, options, raster, error))
        return Fail(error);

    // Declared before the font, so that it is destroyed after the font and its pages.
    ToolDevice device;
    Engine engine(out);
    Font font;
    // A font without a family name takes the stem of the output's name.
    font.mName = raster.mFamily.empty() ? StemOf(engine.mName).c_str() : raster.mFamily.c_str();
    font.mbFiltered = true;
    font.mHeight = raster.mLineHeight;
    font.mWiiScale = 1.0f;
    font.mFontScale = scale;
    const float pageSize = float(options.mPageSize);
    // Every record is added, present or not, because a glyph's index in mGlyphInfo is its byte
    // value.
    for (const RasterGlyph& glyph : raster.mGlyphs) {
        Font::GlyphInfo info;
        info.mTexturePage = glyph.mPage;
        info.mWidth = glyph.mbPresent ? glyph.mAdvance : 0.0f;
        info.mHeight = glyph.mbPresent ? float(glyph.mHeight) : 0.0f;
        if (glyph.mbPresent) {
            // Texture coordinates are fractions of the page, and right and bottom are the edges
            // just past the cell: x 21 and width 20 on a 256 page give 21/256 to 41/256.
            info.mGlyph.left = float(glyph.mX) / pageSize;
            info.mGlyph.right = float(glyph.mX + glyph.mWidth) / pageSize;
            info.mGlyph.top = float(glyph.mY) / pageSize;
            info.mGlyph.bottom = float(glyph.mY + glyph.mHeight) / pageSize;
        }
        font.mGlyphInfo.Add(info);
    }
    // Pages must be added in raster order, since mTexturePage holds an index into this list.
    for (size_t i = 0; i < raster.mPages.size(); ++i) {
        std::vector<uint8_t> dds;
        if (!DdsFile::Write(raster.mPages[i], dds))
            return Fail("a texture page cannot be written");
        Z6Texture page;
        // The index keeps the page names apart: the stem "menu" gives "menu_0.d3dtx",
        // "menu_1.d3dtx" and so on.
        page.mName = (StemOf(engine.mName) + "_" + std::to_string(i) + ".d3dtx").c_str();
        page.mImportName = page.mName;
        page.mbIsMipMapped = false;
        if (!page.CreateFromDdsImage(dds.data(), dds.size()))
            return Fail("a texture page cannot be made");
        font.mTexturePages.Add(page);
    }
    if (!MetaStream::WriteObjectFile(engine.EnginePath(), &font, GetMetaClassDescription<Font>()))
        return Fail("cannot write \"" + out + "\": " + tool_support::LastFileErrorCause() + "; the file is unchanged");
    return 0;
}

// Loads the font through a handle made from the engine's name for the file. The device has to
// exist first, because loading the font brings in its texture pages.
int Print(const std::string& path)
{
    ToolDevice device;
    Engine engine(path);
    const Handle<Font> handle{String(engine.mName.c_str())};
    const Font* font = handle.GetObject();
    if (!font)
        return Fail("\"" + path + "\" is not a readable font");
    std::printf("name\t%s\nheight\t%g\nscale\t%g\nglyphs\t%d\npages\t%d\n", font->mName.c_str(), double(font->mHeight),
                double(font->mFontScale), font->mGlyphInfo.GetSize(), font->mTexturePages.GetSize());
    for (int i = 0; i < font->mTexturePages.GetSize(); ++i) {
        const Z6Texture& page = font->mTexturePages[i];
        std::printf("page\t%d\t%ux%u\t%s\n", i, page.mWidth, page.mHeight, page.mName.c_str());
    }
    for (int i = 0; i < font->mGlyphInfo.GetSize(); ++i) {
        const Font::GlyphInfo& glyph = font->mGlyphInfo[i];
        // Records whose cell has no width are left out. In a font made by this tool, byte 0 shares
        // the space's cell and so is listed.
        if (glyph.mGlyph.right - glyph.mGlyph.left == 0.0f)
            continue;
        std::printf("glyph\t%d\tpage\t%d\twidth\t%g\theight\t%g\tuv\t%g %g %g %g\n", i, int(glyph.mTexturePage),
                    double(glyph.mWidth), double(glyph.mHeight), double(glyph.mGlyph.left), double(glyph.mGlyph.right),
                    double(glyph.mGlyph.top), double(glyph.mGlyph.bottom));
    }
    return 0;
}

} // namespace

// The argument count is tested before argv[1] is read. For "make" it is only a lower bound, the
// command and two names at least; Make does the exact count once it has consumed the options.
int main(int argc, char** argv)
{
    tool_support::QuietEngineTraces quiet;
    Thread::RecordMainThread();
    if (argc >= 4 && std::strcmp(argv[1], "make") == 0)
        return Make(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "print") == 0)
        return Print(argv[2]);
    return Usage();
}
