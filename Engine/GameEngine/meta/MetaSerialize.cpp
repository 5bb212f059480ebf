/*
 * Moves described objects to and from a MetaStream member by member, and loads whole objects from
 * a named file or a memory image. Serialize first settles the type's version with the stream, then
 * runs a plan of member handlers cached on the type description. Nested types without a handler of
 * their own come back into the same function. Load opens the stream, creates the object and starts
 * that walk. Errors travel in the stream's failed state, since the handlers' return values are not
 * looked at.
 */
#include "meta/MetaSerialize.h"

#include "core/console/ConsoleBase.h"
#include "filesys/FileInterface.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "filesys/SystemPath.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerializePlan.h"
#include "meta/MetaStream.h"
#include "meta/SerializedVersionInfo.h"

namespace {

void (*gSerializeProgress)() = nullptr;

bool IsSerializedMember(MetaMemberDescription* member)
{
    // A member is left out by its own flag, by its type's flag, or when it has no type
    // description.
    if (member->mFlags & eMetaMember_NotSerialized)
        return false;
    MetaClassDescription* type = member->GetMemberTypeDescription();
    return type && !(type->mFlags & eMetaClass_NotSerialized);
}

// Built on the first Serialize of the type and shared by all its objects.
MetaSerializePlanEntry* BuildPlan(MetaClassDescription* type)
{
    // Counting and filling must apply the same test, or the entries would overrun the array. With
    // three members of which one is excluded, count is 2, three entries are allocated, and the
    // last ends the list.
    size_t count = 0;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        if (IsSerializedMember(m))
            ++count;
    // Nothing is cached in this case, so such a type is scanned again at its next Serialize.
    if (count == 0)
        return nullptr;
    // The extra entry is not written below; the loop in Serialize relies on Allocate delivering it
    // with a null mSerialize.
    MetaSerializePlanEntry* plan = MetaSerializePlan::Allocate(count + 1);
    if (!plan)
        return nullptr;
    size_t i = 0;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext) {
        if (!IsSerializedMember(m))
            continue;
        // The handler is looked up once and kept, so a Serialize installed on a member's type
        // after this point is not seen by this plan.
        MetaOperation function = m->GetMemberTypeDescription()->GetOperation(eMetaOpSerialize);
        plan[i].mSerialize = function ? function : MetaOperation_Serialize;
        plan[i].mpMember = m;
        ++i;
    }
    type->mSerializePlan = plan;
    return plan;
}

} // namespace

void SetSerializeProgressFunction(void (*function)())
{
    // The function is called on each entry to MetaOperation_Serialize, nested objects included;
    // null switches it off.
    gSerializeProgress = function;
}

MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                     MetaMemberDescription* pContextDescription, void* pUserData)
{
    if (gSerializeProgress)
        gSerializeProgress();
    auto* stream = static_cast<MetaStream*>(pUserData);
    MetaClassDescription* type = pClassDescription;
    if (!stream || !type)
        return eMetaOp_Fail;
    // BuildPlan already drops such members, so this matters for direct calls.
    if ((type->mFlags & eMetaClass_NotSerialized) ||
        (pContextDescription && (pContextDescription->mFlags & eMetaMember_NotSerialized)))
        return eMetaOp_NotImplemented;

    if (stream->IsWriting()) {
        // Each type met while writing leaves its version in the stream, where the reading branch
        // looks it up.
        stream->AddVersionInfo(MetaClassDescription::GetSerializedVersionInfo(type));
    } else if (!(stream->mFlags & MetaStream::eMetaStream_VersionsCurrent)) {
        SerializedVersionInfo* info = MetaClassDescription::GetSerializedVersionInfo(type);
        MetaVersionEntry* entry = stream->GetVersionInfo(type);
        if (!entry) {
            stream->SetFailed();
            ConsolePrintf(0, nullptr, "(\"%s\") Version information \"%s\" not found.\n", stream->GetFileName().c_str(),
                          type->GetTypeName().c_str());
            return eMetaOp_Fail;
        }
        // A type whose layout changed since the data was written is refused, not converted: the
        // stream is marked failed before any member is read.
        if (!info || entry->mVersionCrc != info->mVersionCrc) {
            ConsolePrintf(0, nullptr, "Need to remap %s\n", SystemPath(stream->GetPath()).c_str());
            stream->SetFailed();
            return eMetaOp_Fail;
        }
    }

    const bool noBlocks = stream->IsReading() && !stream->HasMemberBlocks();
    MetaSerializePlanEntry* plan = type->mSerializePlan ? type->mSerializePlan : BuildPlan(type);
    if (!plan)
        return eMetaOp_Succeed;
    auto* object = static_cast<char*>(pObj);
    for (MetaSerializePlanEntry* step = plan; step->mSerialize; ++step) {
        MetaMemberDescription* member = step->mpMember;
        MetaClassDescription* memberType = member->GetMemberTypeDescription();
        // Reading and writing must reach the same decision here, or every later member would be
        // read from the wrong position.
        const bool blocked =
            !(memberType->mFlags & eMetaClass_NoSizeBlock) && !(member->mFlags & eMetaMember_NoSizeBlock);
        if (blocked && !noBlocks)
            stream->BeginBlock();
        step->mSerialize(object + member->mOffset, memberType, member, stream);
        if (blocked && !noBlocks)
            stream->EndBlock();
        // Past a broken member nothing that follows means anything.
        if (stream->IsReading() && stream->HasFailed() && stream->GetBytesRemaining() == 0)
            break;
    }
    return eMetaOp_Succeed;
}

MetaOpResult MetaOperation_Load(void*, MetaClassDescription* pClassDescription, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<LoadRequest*>(pUserData);
    if (!request || !pClassDescription)
        return eMetaOp_Fail;
    // Reset first, so a stream that does not open leaves no stale object or flag in the request.
    request->mpObject = nullptr;
    request->mbLoaded = false;

    MetaStream stream;
    FileInterface_MemBuffer image;
    bool opened;
    if (request->mpData) {
        image.SetBuffer(const_cast<void*>(request->mpData), int(request->mDataSize), 0, false);
        image.SetName(request->mName);
        opened = stream.Open(&image, MetaStream::eMetaStream_Read);
    } else {
        opened = stream.Open(request->mName, MetaStream::eMetaStream_Read, 0);
    }
    if (opened) {
        // Taken after Open, so mBytesRead leaves out what opening consumed: a start of 40 and an
        // end of 100 give 60.
        const int start = stream.Tell();
        void* object = pClassDescription->New();
        request->mpObject = object;
        if (object)
            PerformMetaOperation(object, pClassDescription, nullptr, eMetaOpSerialize, MetaOperation_Serialize,
                                 &stream);
        request->mBytesRead = uint32_t(stream.Tell() - start);
        // Closed while image still exists; as the later local, image is destroyed before stream.
        stream.Close();
        // Says only that the stream was opened; whether reading went well is told by the return
        // value.
        request->mbLoaded = true;
    }
    return stream.HasFailed() ? eMetaOp_Fail : eMetaOp_Succeed;
}
