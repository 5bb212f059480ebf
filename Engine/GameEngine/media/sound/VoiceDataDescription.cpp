// The reflected face of a voice header: its members in their stored order,
// and what the cache and the tools ask of it.
#include <cstddef>

#include "media/sound/VoiceData.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "resource/HandleObjectInfo.h"

namespace {

// Accepts the operation without touching the object or the arguments.
MetaOpResult Succeed(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// The caller passes a float to fill through pUserData; if either pointer is null the operation
// fails and nothing is written.
MetaOpResult GetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    *static_cast<float*>(pUserData) = static_cast<VoiceData*>(pObj)->mLength;
    return eMetaOp_Succeed;
}

// Here pUserData is the HandleObjectInfo itself, not a place to store one. pObj must not be null.
MetaOpResult SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    static_cast<VoiceData*>(pObj)->mpHandleObjectInfo = static_cast<HandleObjectInfo*>(pUserData);
    return eMetaOp_Succeed;
}

// A null object fails before RewriteFile is tried. The operation takes the voice-data lock inside
// RewriteFile, so the caller must not hold it.
MetaOpResult Rewrite(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return pObj && static_cast<VoiceData*>(pObj)->RewriteFile() ? eMetaOp_Succeed : eMetaOp_Fail;
}

} // namespace

MetaClassDescription* VoiceData::DescribeMetaClass(MetaClassDescription* d)
{
    // Static because the description is given pointers to these entries, which have to outlive
    // this call. The sizes match the five operations and seven rows below, so adding one means
    // enlarging its array too.
    static MetaOperationDescription sOperations[5];
    static MetaMemberDescription sMembers[7];
    // The order of the rows is the stored order of the header, so moving, adding or removing one
    // changes how existing files are read. The name and data offset have no row: the voice's own
    // serialize operation fills them in on reading.
    static const MetaMemberRow kRows[] = {
        {"mbEncrypted", MetaMemberOffset(&VoiceData::mbEncrypted), 0, &GetMetaClassDescription<bool>},
        {"mLength", MetaMemberOffset(&VoiceData::mLength), 0, &GetMetaClassDescription<float>},
        {"mAllPacketsSize", MetaMemberOffset(&VoiceData::mAllPacketsSize), 0, &GetMetaClassDescription<int>},
        {"mPacketSamples", MetaMemberOffset(&VoiceData::mPacketSamples), 0, &GetMetaClassDescription<int>},
        {"mSampleRate", MetaMemberOffset(&VoiceData::mSampleRate), 0, &GetMetaClassDescription<int>},
        {"mMode", MetaMemberOffset(&VoiceData::mMode), 0, &GetMetaClassDescription<int>},
        {"mPacketPositions", MetaMemberOffset(&VoiceData::mPacketPositions), 0, &GetMetaClassDescription<DArray<int>>},
    };
    d->mLifecycle = &MetaLifecycle<VoiceData>::kTable;
    // Installed in place of plain member serialization, because a read must also note where the
    // packets begin; LoadFrom depends on that offset for its size check.
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &VoiceData::MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpGetLength, &GetLength);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpSetHandleObjectInfo, &SetHandleObjectInfo);
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpSeventeen, &Succeed);
    d->InstallSpecializedOperation(&sOperations[4], eMetaOpTwentyNine, &Rewrite);
    d->AddMembers(sMembers, kRows);
    return d;
}
