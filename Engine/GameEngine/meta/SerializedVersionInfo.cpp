/*
 * Computes a checksum of a type's serialized layout and caches it on the type's description. The
 * getter runs an operation whose default walks the serialized members and calls the getter again
 * for their types. Nested types are thus finished first, and their fingerprints feed into those of
 * the types that contain them.
 */
#include "meta/SerializedVersionInfo.h"

#include "core/checksum/CRC32.h"
#include "meta/MetaClassDescription.h"

SerializedVersionInfo* MetaClassDescription::GetSerializedVersionInfo(MetaClassDescription* type)
{
    if (type->mVersionInfo)
        return type->mVersionInfo;
    // Stored before it is filled: a description that (wrongly) reaches itself
    // through its members then reads a fingerprint of 0 instead of recursing forever.
    auto* info = new SerializedVersionInfo;
    type->mVersionInfo = info;
    // The result is not checked: a type marked as not serialized leaves the record untouched, so
    // it stays cached with a fingerprint of 0.
    PerformMetaOperation(nullptr, type, nullptr, eMetaOpSerializedVersionInfo, MetaOperation_SerializedVersionInfo,
                         info);
    return info;
}

MetaOpResult MetaOperation_SerializedVersionInfo(void*, MetaClassDescription* type, MetaMemberDescription* member,
                                                 void* userData)
{
    auto* info = static_cast<SerializedVersionInfo*>(userData);
    if ((type->mFlags & eMetaClass_NotSerialized) || (member && (member->mFlags & eMetaMember_NotSerialized)))
        return eMetaOp_NotImplemented;

    info->mTypeSymbol = type->mTypeSymbol;
    info->mSize = type->mSize;
    info->mbBlocked = !(type->mFlags & eMetaClass_NoSizeBlock);

    // The marker makes framing part of the fingerprint: two types without members still differ if
    // one uses size blocks and the other does not.
    const int32_t marker = info->mbBlocked ? -1 : 0;
    uint32_t crc = CRC32(info->mVersionCrc, &marker, sizeof(marker));

    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext) {
        if (m->mFlags & eMetaMember_NotSerialized)
            continue;
        MetaClassDescription* memberType = m->GetMemberTypeDescription();
        if (!memberType || (memberType->mFlags & eMetaClass_NotSerialized))
            continue;
        const SerializedVersionInfo* memberInfo = MetaClassDescription::GetSerializedVersionInfo(memberType);

        SerializedVersionInfo::MemberEntry entry;
        entry.mName = String(m->mName ? m->mName : "");
        entry.mTypeName = String(memberType->mTypeName ? memberType->mTypeName : "");
        entry.mTypeSymbol = memberType->mTypeSymbol;
        // A member is framed only if neither its type nor the member itself opts out. This flag,
        // the size and the type name are recorded but do not enter the checksum directly.
        entry.mbBlocked = !(memberType->mFlags & eMetaClass_NoSizeBlock) && !(m->mFlags & eMetaMember_NoSizeBlock);
        entry.mSize = memberType->mSize;
        entry.mVersionCrc = memberInfo->mVersionCrc;
        info->mMembers.push_back(entry);

        // The checksum runs on from member to member, so renaming or reordering serialized members
        // changes the input.
        crc = CRC32(crc, entry.mName.c_str(), entry.mName.length());
        // The bytes are laid out lowest first by hand, so the result does not depend on the
        // machine's byte order: 0x11223344 is hashed as 44 33 22 11.
        const uint8_t bytes[4] = {static_cast<uint8_t>(entry.mVersionCrc), static_cast<uint8_t>(entry.mVersionCrc >> 8),
                                  static_cast<uint8_t>(entry.mVersionCrc >> 16),
                                  static_cast<uint8_t>(entry.mVersionCrc >> 24)};
        crc = CRC32(crc, bytes, sizeof(bytes));
    }
    info->mVersionCrc = crc;
    return eMetaOp_Succeed;
}
