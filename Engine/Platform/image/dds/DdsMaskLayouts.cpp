/*
 * Ties channel masks to surface formats in a single table, so that what is written for a format
 * can be matched by the same row when it is read. The lookup by format returns the first row that
 * names it.
 */
#include "Platform/image/dds/DdsMaskLayouts.h"

#include "Platform/image/dds/DdsHeader.h"

namespace {

constexpr uint32_t kRgb = kDdsPixelRgb;
// Used for writing only. Rows with alpha are tried under the plain flag too, so the alpha mask is
// what tells A8R8G8B8 (0xff000000) from X8R8G8B8 (0).
constexpr uint32_t kRgba = kDdsPixelRgb | kDdsPixelAlphaPixels;
constexpr uint32_t kLum = kDdsPixelLuminance;
constexpr uint32_t kLumA = kDdsPixelLuminance | kDdsPixelAlphaPixels;
// Either bump flag admits a row when reading, while each row writes just one of them.
constexpr uint32_t kBump = kDdsPixelBumpLuminance | kDdsPixelBumpDuDv;

} // namespace

// clang-format off
const DdsMaskLayout kDdsMaskLayouts[] = {
    {kRgb, kRgba, 32, 0xff0000, 0xff00, 0xff, 0xff000000, eFormatA8R8G8B8},
    {kRgb, kRgb, 32, 0xff0000, 0xff00, 0xff, 0, eFormatX8R8G8B8},
    {kRgb, kRgba, 32, 0xff, 0xff00, 0xff0000, 0xff000000, eFormatA8B8G8R8},
    {kRgb, kRgb, 32, 0xff, 0xff00, 0xff0000, 0, eFormatX8B8G8R8},
    {kRgb, kRgb, 32, 0xffffffff, 0, 0, 0, eFormatR32F},
    {kRgb, kRgb, 24, 0xff0000, 0xff00, 0xff, 0, eFormatR8G8B8},
    {kRgb, kRgb, 16, 0xf800, 0x7e0, 0x1f, 0, eFormatR5G6B5},
    {kRgb, kRgb, 16, 0x7c00, 0x3e0, 0x1f, 0, eFormatX1R5G5B5},
    {kRgb, kRgba, 16, 0x7c00, 0x3e0, 0x1f, 0x8000, eFormatA1R5G5B5},
    {kRgb, kRgba, 16, 0xf00, 0xf0, 0xf, 0xf000, eFormatA4R4G4B4},
    {kRgb, kRgb, 16, 0xf00, 0xf0, 0xf, 0, eFormatX4R4G4B4},
    {kLum, kLum, 8, 0xff, 0, 0, 0, eFormatL8},
    {kLum, kLumA, 8, 0xf, 0, 0, 0xf0, eFormatA4L4},
    {kLum, kLum, 16, 0xffff, 0, 0, 0, eFormatL16},
    {kLum, kLumA, 16, 0xff, 0, 0, 0xff00, eFormatA8L8},
    {kBump, kDdsPixelBumpDuDv, 32, 0xffff, 0xffff0000, 0, 0, eFormatV16U16},
    {kBump, kDdsPixelBumpLuminance, 32, 0xff, 0xff00, 0xff0000, 0, eFormatX8L8V8U8},
    {kBump, kDdsPixelBumpDuDv, 16, 0xff, 0xff00, 0, 0, eFormatV8U8},
    {kBump, kDdsPixelBumpLuminance, 16, 0x1f, 0x3e0, 0xfc00, 0, eFormatL6V5U5},
};
// clang-format on

const size_t kDdsMaskLayoutCount = sizeof(kDdsMaskLayouts) / sizeof(kDdsMaskLayouts[0]);

const DdsMaskLayout* FindDdsMaskLayout(SurfaceFormat format)
{
    for (size_t i = 0; i < kDdsMaskLayoutCount; ++i) {
        if (kDdsMaskLayouts[i].mFormat == format)
            return &kDdsMaskLayouts[i];
    }
    // A8, Q8W8V8U8 and the DXT formats end here; PixelFormatOf names them in other ways.
    return nullptr;
}
