/*
 * Turns a parsed DDS header into readable text, building one string line by line in a fixed field
 * order. Flag words go through tables that pair a bit with a name, the four-character code is
 * quoted when printable, and the colour masks and last two caps words stay plain hex. Values are
 * shown as stored, with no check that they agree with one another.
 */
#include "DdsHeaderText.h"

#include <cstdio>

namespace {

struct FlagName {
    uint32_t mBit;
    const char* mName;
};

constexpr FlagName kHeaderFlags[] = {
    {kDdsCaps, "caps"},
    {kDdsHeight, "height"},
    {kDdsWidth, "width"},
    {kDdsPitch, "pitch"},
    {kDdsPixelFormat, "pixelformat"},
    {kDdsMipMapCount, "mipmapcount"},
    {kDdsLinearSize, "linearsize"},
    {kDdsDepth, "depth"},
};
constexpr FlagName kPixelFlags[] = {
    {kDdsPixelAlphaPixels, "alphapixels"}, {kDdsPixelAlpha, "alpha"},
    {kDdsPixelFourCC, "fourcc"},           {kDdsPixelRgb, "rgb"},
    {kDdsPixelLuminance, "luminance"},     {kDdsPixelBumpLuminance, "bumpluminance"},
    {kDdsPixelBumpDuDv, "bumpdudv"},
};
constexpr FlagName kCapsFlags[] = {
    {kDdsCapsComplex, "complex"},
    {kDdsCapsTexture, "texture"},
    {kDdsCapsMipMap, "mipmap"},
};
constexpr FlagName kCaps2Flags[] = {
    {kDdsCaps2CubeMap, "cubemap"},
    {kDdsCaps2Volume, "volume"},
};

// The whole word is printed first, so a set bit with no table entry still shows in the hex. Names
// follow in table order: 0x00001007 gives "0x00001007 caps height width pixelformat". N is deduced
// from the array, so a table can grow without other edits.
template <size_t N>
std::string Flags(uint32_t value, const FlagName (&names)[N])
{
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%08x", value);
    std::string text = hex;
    for (const FlagName& name : names) {
        if (value & name.mBit)
            text += std::string(" ") + name.mName;
    }
    return text;
}

std::string Hex(uint32_t value)
{
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%08x", value);
    return hex;
}

// Four printable characters as they are, anything else in hex.
std::string FourCC(uint32_t value)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // The lowest byte comes first, so 0x31545844 reads "DXT1". Where char is signed, bytes
        // from 0x80 up are negative and fail the first comparison. A zero code fails at its first
        // byte and prints as 0x00000000.
        const char c = char(value >> (8 * i));
        if (c < 0x20 || c > 0x7e)
            return Hex(value);
        text += c;
    }
    return "\"" + text + "\"";
}

} // namespace

std::string DdsHeaderText(const DdsHeader& h)
{
    const DdsPixelFormat& pf = h.mPixelFormat;
    std::string text;
    auto line = [&text](const char* name, const std::string& value) {
        text += std::string(name) + "\t" + value + "\n";
    };
    line("size", std::to_string(h.mSize));
    line("flags", Flags(h.mFlags, kHeaderFlags));
    line("height", std::to_string(h.mHeight));
    line("width", std::to_string(h.mWidth));
    line("pitchOrLinearSize", std::to_string(h.mPitchOrLinearSize));
    line("depth", std::to_string(h.mDepth));
    line("mipMapCount", std::to_string(h.mMipMapCount));
    line("pixelFormat.size", std::to_string(pf.mSize));
    line("pixelFormat.flags", Flags(pf.mFlags, kPixelFlags));
    line("pixelFormat.fourCC", FourCC(pf.mFourCC));
    line("pixelFormat.bitCount", std::to_string(pf.mBitCount));
    line("pixelFormat.masks",
         Hex(pf.mRedMask) + " " + Hex(pf.mGreenMask) + " " + Hex(pf.mBlueMask) + " " + Hex(pf.mAlphaMask));
    line("caps", Flags(h.mCaps, kCapsFlags));
    line("caps2", Flags(h.mCaps2, kCaps2Flags));
    line("caps3", Hex(h.mCaps3));
    line("caps4", Hex(h.mCaps4));
    return text;
}
