/*
 * Stores a language database without interpreting its lines: a read inside member blocks keeps the
 * raw bytes in mStored, and a write puts the same bytes back. With nothing kept, WriteEmptyForm
 * writes an empty database member by member, and ReadEmptyForm reads that layout without its
 * blocks. The two must agree on the order of the members.
 */
#include "dlg/resource/LanguageDB.h"

#include <iterator>

#include "core/console/ConsoleBase.h"
#include "core/object/UID.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaStream.h"

namespace {

// Members written by the member-wise form go in a size block unless their
// type is stored bare; containers and records always are blocked.
bool IsBlocked(MetaClassDescription* type)
{
    return !(type->mFlags & eMetaClass_NoSizeBlock);
}

template <class Write>
void Member(MetaStream& stream, bool blocked, Write&& write)
{
    if (blocked)
        stream.BeginBlock();
    write();
    if (blocked)
        stream.EndBlock();
}

template <class T>
void Value(MetaStream& stream, T& value)
{
    Member(stream, IsBlocked(GetMetaClassDescription<T>()), [&] { stream.Serialize(&value, sizeof(value)); });
}

// A record holding one value (the id owner, the id generator).
void Record(MetaStream& stream, MetaClassDescription* record, int32_t& value)
{
    // Up to two blocks nest here, the record's own and the one around its value, each decided by
    // its own type.
    Member(stream, IsBlocked(record), [&] { Value(stream, value); });
}

void EmptyContainer(MetaStream& stream, uint32_t& count)
{
    Member(stream, true, [&] { stream.Serialize(&count, sizeof(count)); });
}

} // namespace

LanguageDB::LanguageDB() = default;

// The unique id, the flags and the project id stay. With the bytes gone, the next write uses the
// empty form.
void LanguageDB::Clear()
{
    mStored.clear();
    miNextUniqueID = 1;
}

// The members in stored order: id owner, id generator, the line map, the
// registry (its two maps), the flags, the project id, the expanded ranges.
void LanguageDB::WriteEmptyForm(MetaStream& stream)
{
    uint32_t none = 0;
    Record(stream, GetMetaClassDescription<UID::Owner>(), miUniqueID);
    Record(stream, GetMetaClassDescription<UID::Generator>(), miNextUniqueID);
    EmptyContainer(stream, none);
    // The outer block is the registry, and the two inside are its maps, each just a count of zero.
    Member(stream, true, [&] {
        EmptyContainer(stream, none);
        EmptyContainer(stream, none);
    });
    Value(stream, mFlags.mFlags);
    Value(stream, mProjectID);
    EmptyContainer(stream, none);
}

// Reads eight bare fields of 4 bytes, 32 in all. A count other than zero means entries follow that
// are not parsed here, so the result is false; the members have been overwritten by then.
bool LanguageDB::ReadEmptyForm(MetaStream& stream)
{
    uint32_t lines = 0, names = 0, indices = 0, ranges = 0;
    stream.ReadData(&miUniqueID, 4);
    stream.ReadData(&miNextUniqueID, 4);
    stream.ReadData(&lines, 4);
    stream.ReadData(&names, 4);
    stream.ReadData(&indices, 4);
    stream.ReadData(&mFlags.mFlags, 4);
    stream.ReadData(&mProjectID, 4);
    stream.ReadData(&ranges, 4);
    return !stream.HasFailed() && lines == 0 && names == 0 && indices == 0 && ranges == 0;
}

MetaOpResult LanguageDB::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                 void* pUserData)
{
    auto* db = static_cast<LanguageDB*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!db || !stream)
        return eMetaOp_Fail;
    if (stream->IsWriting()) {
        if (db->mStored.empty())
            db->WriteEmptyForm(*stream);
        else
            stream->WriteData(db->mStored.data(), int(db->mStored.size()));
        return eMetaOp_Succeed;
    }
    db->mStored.clear();
    // Without blocks nothing tells how long the database is, so its bytes cannot be kept and only
    // the fixed empty layout is readable.
    if (!stream->HasMemberBlocks()) {
        if (db->ReadEmptyForm(*stream))
            return eMetaOp_Succeed;
        stream->SetFailed();
        ConsolePrintf(0, nullptr, "The language database of \"%s\" cannot be read: it holds lines.\n",
                      stream->GetFileName().c_str());
        return eMetaOp_Fail;
    }
    // The rest of the enclosing block is taken as the database, unparsed, so the id, flag and
    // project members keep their earlier values. A size of 0 succeeds and leaves mStored empty.
    const int64_t size = stream->GetBytesLeftInBlock();
    db->mStored.resize(size_t(size));
    if (size > 0 && stream->ReadData(db->mStored.data(), int(size)) != int(size)) {
        // A short read drops the partial bytes, so a later write cannot emit half a database.
        db->mStored.clear();
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    return eMetaOp_Succeed;
}

MetaClassDescription* LanguageDB::DescribeMetaClass(MetaClassDescription* description)
{
    // Static because its address is handed to the description, which is used after this call.
    static MetaOperationDescription sSerialize;
    description->mExtension = kExtension;
    description->mLifecycle = &MetaLifecycle<LanguageDB>::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
    return description;
}
