/*
 * Converts between the first 128 bytes of a DDS file and the header struct, one 32-bit word at a
 * time. ForEachWord alone holds the field order; Read and Write each move a byte pointer along
 * with it, starting just past the magic.
 */
#include "Platform/image/dds/DdsHeader.h"

namespace {

// Shifts make the result independent of the machine's byte order and of alignment: bytes 44 53 20
// after a first 44 give 0x20534444.
uint32_t Get32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void Put32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

// The header's words in file order, so reading and writing share one list.
template <class Header, class Visit>
void ForEachWord(Header& header, Visit visit)
{
    visit(header.mSize);
    visit(header.mFlags);
    visit(header.mHeight);
    visit(header.mWidth);
    visit(header.mPitchOrLinearSize);
    visit(header.mDepth);
    visit(header.mMipMapCount);
    for (auto& word : header.mReserved1)
        visit(word);
    auto& pf = header.mPixelFormat;
    visit(pf.mSize);
    visit(pf.mFlags);
    visit(pf.mFourCC);
    visit(pf.mBitCount);
    visit(pf.mRedMask);
    visit(pf.mGreenMask);
    visit(pf.mBlueMask);
    visit(pf.mAlphaMask);
    visit(header.mCaps);
    visit(header.mCaps2);
    visit(header.mCaps3);
    visit(header.mCaps4);
    visit(header.mReserved2);
}

} // namespace

bool DdsHeader::Read(const uint8_t* data, size_t size)
{
    // This one size test covers the whole walk: 7 + 11 + 8 + 5 = 31 words are the 124 bytes after
    // the magic.
    if (!data || size < kDdsDataOffset || Get32(data) != kDdsMagic)
        return false;
    const uint8_t* at = data + 4;
    ForEachWord(*this, [&at](uint32_t& word) {
        word = Get32(at);
        at += 4;
    });
    return true;
}

void DdsHeader::Write(uint8_t* out) const
{
    Put32(out, kDdsMagic);
    uint8_t* at = out + 4;
    ForEachWord(*this, [&at](const uint32_t& word) {
        Put32(at, word);
        at += 4;
    });
}
