// The type description of Z6Texture: its members in file order and its operations.
#include <iterator>

#include "meta/MathTypeDescriptions.h"
#include "render/textures/Z6Texture.h"
#include "resource/HandleObjectInfo.h"

namespace {

// Copies the String behind pUserData into the texture's name. A null pUserData leaves the name
// alone and still counts as success.
MetaOpResult SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData)
        static_cast<Z6Texture*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

// Answers -1 without looking at the object, so the result is the same for each texture.
MetaOpResult GetLength(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData)
        *static_cast<float*>(pUserData) = -1.0f;
    return eMetaOp_Succeed;
}

// Does nothing but report success, so that a caller asking a texture to play does not see a
// failure.
MetaOpResult PlayOnAgent(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// Ties the texture to its cache record and fills in the record's sizes. The pointer is stored even
// when it is null, which detaches the texture from an earlier record; only the size updates need a
// record.
MetaOpResult SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* texture = static_cast<Z6Texture*>(pObj);
    auto* record = static_cast<HandleObjectInfo*>(pUserData);
    texture->mpCacheInfo = record;
    if (record) {
        record->SetMemorySizeKB(uint32_t(sizeof(Z6Texture)));
        record->SetVramSizeKB(uint32_t(texture->GetVramSize()));
    }
    return eMetaOp_Succeed;
}

constexpr uint32_t kToolPropsFlag = 0x20;
// The class flag the texture type adds to its description.
constexpr uint32_t kTextureClassFlag = 0x200000;

} // namespace

// Fills the given description and returns the same pointer. Members go in first, since the enum
// names are attached to member records by index, and the operations follow. The records live in
// function statics because the description is handed pointers to them, which must stay valid after
// the call; they therefore serve a single description.
MetaClassDescription* Z6Texture::DescribeMetaClass(MetaClassDescription* d)
{
    struct Member {
        const char* mName;
        uint32_t mOffset;
        uint32_t mFlags;
        MetaClassDescriptionGetter mType;
    };
    // The position of a row matters twice: it sets the order in which members are added, and the
    // enum table below refers to rows by number. The three data sizes and mTextureDataFormats are
    // members so that SerializeBlocks knows them before it reaches the blocks they announce.
    const Member members[] = {
        {"mSamplerState", MetaMemberOffset(&Z6Texture::mSamplerState), 0,
         &GetMetaClassDescription<Z6SamplerStateBlock>},
        {"mName", MetaMemberOffset(&Z6Texture::mName), 0, &GetMetaClassDescription<String>},
        {"mImportName", MetaMemberOffset(&Z6Texture::mImportName), 0, &GetMetaClassDescription<String>},
        {"mToolProps", MetaMemberOffset(&Z6Texture::mToolProps), kToolPropsFlag, &GetMetaClassDescription<ToolProps>},
        {"mbHasTextureData", MetaMemberOffset(&Z6Texture::mbHasTextureData), 0, &GetMetaClassDescription<bool>},
        {"mbIsMipMapped", MetaMemberOffset(&Z6Texture::mbIsMipMapped), 0, &GetMetaClassDescription<bool>},
        {"mNumMipLevels", MetaMemberOffset(&Z6Texture::mNumMipLevels), 0, &GetMetaClassDescription<unsigned int>},
        {"mD3DFormat", MetaMemberOffset(&Z6Texture::mD3DFormat), eMetaMember_EnumValues, &GetMetaClassDescription<int>},
        {"mWidth", MetaMemberOffset(&Z6Texture::mWidth), 0, &GetMetaClassDescription<unsigned int>},
        {"mHeight", MetaMemberOffset(&Z6Texture::mHeight), 0, &GetMetaClassDescription<unsigned int>},
        {"mFlags", MetaMemberOffset(&Z6Texture::mFlags), 0, &GetMetaClassDescription<Flags>},
        {"mWiiForceWidth", MetaMemberOffset(&Z6Texture::mWiiForceWidth), 0, &GetMetaClassDescription<unsigned int>},
        {"mWiiForceHeight", MetaMemberOffset(&Z6Texture::mWiiForceHeight), 0, &GetMetaClassDescription<unsigned int>},
        {"mbWiiForceUncompressed", MetaMemberOffset(&Z6Texture::mbWiiForceUncompressed), 0,
         &GetMetaClassDescription<bool>},
        {"mType", MetaMemberOffset(&Z6Texture::mType), 0, &GetMetaClassDescription<int>},
        {"mTextureDataFormats", MetaMemberOffset(&Z6Texture::mTextureDataFormats), 0, &GetMetaClassDescription<Flags>},
        {"mTplTexutreDataSize", MetaMemberOffset(&Z6Texture::mTplTexutreDataSize), 0, &GetMetaClassDescription<int>},
        {"mTplAlphaDataSize", MetaMemberOffset(&Z6Texture::mTplAlphaDataSize), 0, &GetMetaClassDescription<int>},
        {"mJPEGTextureDataSize", MetaMemberOffset(&Z6Texture::mJPEGTextureDataSize), 0, &GetMetaClassDescription<int>},
        {"mAlphaMode", MetaMemberOffset(&Z6Texture::mAlphaMode), eMetaMember_EnumValues, &GetMetaClassDescription<int>},
        {"mExactAlphaMode", MetaMemberOffset(&Z6Texture::mExactAlphaMode), eMetaMember_EnumValues,
         &GetMetaClassDescription<int>},
        {"mColorMode", MetaMemberOffset(&Z6Texture::mColorMode), eMetaMember_EnumValues, &GetMetaClassDescription<int>},
        {"mWiiTextureFormat", MetaMemberOffset(&Z6Texture::mWiiTextureFormat), eMetaMember_EnumValues,
         &GetMetaClassDescription<int>},
        {"mbAlphaHDR", MetaMemberOffset(&Z6Texture::mbAlphaHDR), 0, &GetMetaClassDescription<bool>},
        {"mbEncrypted", MetaMemberOffset(&Z6Texture::mbEncrypted), 0, &GetMetaClassDescription<bool>},
        {"mDetailMapBrightness", MetaMemberOffset(&Z6Texture::mDetailMapBrightness), 0,
         &GetMetaClassDescription<float>},
        {"mNormalMapFmt", MetaMemberOffset(&Z6Texture::mNormalMapFmt), 0, &GetMetaClassDescription<ULong32>},
        {"mUVOffset", MetaMemberOffset(&Z6Texture::mUVOffset), 0, &GetMetaClassDescription<Vector2>},
        {"mUVScale", MetaMemberOffset(&Z6Texture::mUVScale), 0, &GetMetaClassDescription<Vector2>},
        {"mbForcePreviewRebuild", MetaMemberOffset(&Z6Texture::mbForcePreviewRebuild), eMetaMember_NotSerialized,
         &GetMetaClassDescription<bool>},
    };
    // Sized from the table, so a new row gets its record without further change. The table itself
    // is needed only while the loop runs.
    static MetaMemberDescription sMembers[std::size(members)];
    for (size_t i = 0; i < std::size(members); ++i)
        d->AddMember(&sMembers[i], members[i].mName, members[i].mOffset, members[i].mFlags, members[i].mType);

    struct EnumValue {
        // Index of the row in the member table above, counted from 0.
        int mMember;
        const char* mName;
        int32_t mValue;
    };
    // Row 19 is mAlphaMode, 20 mExactAlphaMode, 21 mColorMode and 22 mWiiTextureFormat. A member
    // inserted before them shifts these numbers, and the names would then attach to the wrong
    // members. The two alpha modes list the same names twice because each entry has a record of
    // its own.
    const EnumValue enumValues[] = {
        {19, "eTxAlphaUnkown", -1},     {19, "eTxNoAlpha", 0},
        {19, "eTxAlphaTest", 1},        {19, "eTxAlphaBlend", 2},
        {20, "eTxAlphaUnkown", -1},     {20, "eTxNoAlpha", 0},
        {20, "eTxAlphaTest", 1},        {20, "eTxAlphaBlend", 2},
        {21, "eTxColorUnknown", -1},    {21, "eTxColorFull", 0},
        {21, "eTxColorGrayscale", 2},   {21, "eTxColorGrayscaleAlpha", 3},
        {22, "eTxWiiFormatDefault", 0}, {22, "eTxWiiFormatAlphaOnly", 1},
        {22, "eTxWiiFormatRGBA24", 2},
    };
    static MetaEnumDescription sEnumValues[std::size(enumValues)];
    for (size_t i = 0; i < std::size(enumValues); ++i)
        sMembers[enumValues[i].mMember].AddEnumValue(&sEnumValues[i], enumValues[i].mName, enumValues[i].mValue);

    // One record for each operation installed below; a further operation needs a larger array.
    static MetaOperationDescription sOperations[5];
    d->mExtension = "d3dtx";
    // Added with OR so that flags already in the description are kept.
    d->mFlags |= kTextureClassFlag;
    d->mLifecycle = &MetaLifecycle<Z6Texture>::kTable;
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSetObjectName, &SetObjectName);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpGetLength, &GetLength);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpPlayOnAgent, &PlayOnAgent);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpSetHandleObjectInfo, &SetHandleObjectInfo);
    // Puts the texture's own serializer in place of the plain member-by-member one.
    // SerializePayload still calls the global MetaOperation_Serialize for the members and adds the
    // image and the blocks after them.
    d->InstallSpecializedOperation(&sOperations[4], eMetaOpSerialize, &Z6Texture::MetaOperation_Serialize);
    return d;
}
