/*
 * Looks up glyph records by character, adds up what a font costs in memory, and describes the font
 * type to the meta system. The two describe functions list the members by name, offset and type,
 * which is what member-wise serialization of a font works from. The font's description also
 * installs two operations of its own: one runs the default serialization, the other passes the
 * memory figures to a handle's info record.
 */
#include "renderobjects/font/Font.h"

#include <iterator>

#include "meta/ContainerDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "resource/Handle.h"
#include "resource/HandleObjectInfo.h"

namespace {

// What a font without record 0 answers for bytes without an image: no room,
// and a page no pass draws.
const Font::GlyphInfo kNoGlyph{-1, TRect<float>(), 0.0f, 0.0f};

// A damaged member shows in the stream's own state; callers check that.
MetaOpResult SerializeFont(void* pObj, MetaClassDescription* pClassDescription,
                           MetaMemberDescription* pContextDescription, void* pUserData)
{
    MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const auto* font = static_cast<const Font*>(pObj);
    // A null record is accepted: nothing is written and the call still succeeds.
    if (auto* record = static_cast<HandleObjectInfo*>(pUserData)) {
        record->SetMemorySizeKB(font->GetMemorySize());
        record->SetVramSizeKB(font->GetVramSize());
    }
    return eMetaOp_Succeed;
}

} // namespace

const Font::GlyphInfo& Font::GetGlyph(char c) const
{
    // A plain char may be signed, so byte 0xE9 could arrive as -23; the cast makes it 233 and
    // keeps the index from going negative.
    const int index = static_cast<unsigned char>(c);
    if (index < mGlyphInfo.GetSize()) {
        const GlyphInfo& glyph = mGlyphInfo[index];
        if (glyph.mGlyph.right - glyph.mGlyph.left != 0.0f)
            return glyph;
    }
    // The reference points into the font's own array or at the shared empty record, so callers may
    // hold it only while the array is unchanged.
    return mGlyphInfo.IsEmpty() ? kNoGlyph : mGlyphInfo[0];
}

uint32_t Font::GetMemorySize() const
{
    return uint32_t(sizeof(Font) + sizeof(GlyphInfo) * size_t(mGlyphInfo.GetSize()) +
                    sizeof(Z6Texture) * size_t(mTexturePages.GetSize()));
}

uint32_t Font::GetVramSize() const
{
    // Summed in 64 bits and capped: three pages of 2000000000 each make 6000000000, which returns
    // as 4294967295 instead of wrapping. A page with a negative size adds nothing.
    uint64_t total = 0;
    for (const Z6Texture& page : mTexturePages)
        total += uint64_t(page.GetVramSize() > 0 ? page.GetVramSize() : 0);
    return uint32_t(total > 0xffffffffu ? 0xffffffffu : total);
}

MetaClassDescription* Font::GlyphInfo::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mTexturePage", MetaMemberOffset(&GlyphInfo::mTexturePage), 0, &GetMetaClassDescription<int>},
        {"mGlyph", MetaMemberOffset(&GlyphInfo::mGlyph), 0, &GetMetaClassDescription<TRect<float>>},
        {"mWidth", MetaMemberOffset(&GlyphInfo::mWidth), 0, &GetMetaClassDescription<float>},
        {"mHeight", MetaMemberOffset(&GlyphInfo::mHeight), 0, &GetMetaClassDescription<float>},
    };
    // Static storage, so the entries outlive this call, unlike the local rows; sized from the rows
    // so that a new row gets its slot.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecyclePlain<GlyphInfo>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* Font::DescribeMetaClass(MetaClassDescription* d)
{
    // Font files are the member-wise form of these rows, so changing a row changes what the files
    // must hold.
    const MetaMemberRow members[] = {
        {"mName", MetaMemberOffset(&Font::mName), 0, &GetMetaClassDescription<String>},
        {"mbFiltered", MetaMemberOffset(&Font::mbFiltered), 0, &GetMetaClassDescription<bool>},
        {"mHeight", MetaMemberOffset(&Font::mHeight), 0, &GetMetaClassDescription<float>},
        {"mWiiScale", MetaMemberOffset(&Font::mWiiScale), 0, &GetMetaClassDescription<float>},
        {"mFontScale", MetaMemberOffset(&Font::mFontScale), 0, &GetMetaClassDescription<float>},
        {"mGlyphInfo", MetaMemberOffset(&Font::mGlyphInfo), 0, &GetMetaClassDescription<DCArray<GlyphInfo>>},
        {"mTexturePages", MetaMemberOffset(&Font::mTexturePages), 0, &GetMetaClassDescription<DCArray<Z6Texture>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    // One slot for each operation installed below; another operation needs a larger array.
    static MetaOperationDescription sOperations[2];
    d->mExtension = "font";
    // The class flag of the render resources (meshes, textures, fonts and
    // effects); nothing reads it.
    constexpr uint32_t kResourceClassFlag = 0x200000;
    d->mFlags |= kResourceClassFlag;
    d->mLifecycle = &MetaLifecycle<Font>::kTable;
    d->AddMembers(sMembers, members);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &SerializeFont);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpSetHandleObjectInfo, &SetHandleObjectInfo);
    return d;
}
