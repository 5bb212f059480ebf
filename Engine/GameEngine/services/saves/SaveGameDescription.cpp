// The saved record and its agent records as reflection sees them. The file
// layout is the member list; the applied mark of an agent record is no member.
#include <iterator>

#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "services/saves/SaveGame.h"

namespace {

// The member-wise form; a read that ran out of bytes or met bad data fails,
// so that a damaged save is never taken for a good one.
MetaOpResult SerializeSaveGame(void* object, MetaClassDescription* type, MetaMemberDescription* member, void* data)
{
    const MetaOpResult result = MetaOperation_Serialize(object, type, member, data);
    auto* stream = static_cast<MetaStream*>(data);
    return stream && stream->IsReading() && stream->HasFailed() ? eMetaOp_Fail : result;
}

} // namespace

MetaClassDescription* SaveGame::AgentInfo::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mAgentName", MetaMemberOffset(&AgentInfo::mAgentName), 0, &GetMetaClassDescription<String>},
        {"mPosition", MetaMemberOffset(&AgentInfo::mPosition), 0, &GetMetaClassDescription<Vector3>},
        {"mQuaternion", MetaMemberOffset(&AgentInfo::mQuaternion), 0, &GetMetaClassDescription<Quaternion>},
        {"mbAttached", MetaMemberOffset(&AgentInfo::mbAttached), 0, &GetMetaClassDescription<bool>},
        {"mAttachedToAgent", MetaMemberOffset(&AgentInfo::mAttachedToAgent), 0, &GetMetaClassDescription<String>},
        {"mAttachedToNode", MetaMemberOffset(&AgentInfo::mAttachedToNode), 0, &GetMetaClassDescription<Symbol>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycle<AgentInfo>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}

MetaClassDescription* SaveGame::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mLuaDoFile", MetaMemberOffset(&SaveGame::mLuaDoFile), 0, &GetMetaClassDescription<String>},
        {"mAgentInfo", MetaMemberOffset(&SaveGame::mAgentInfo), 0, &GetMetaClassDescription<DCArray<AgentInfo>>},
        {"mRuntimePropNames", MetaMemberOffset(&SaveGame::mRuntimePropNames), 0, &GetMetaClassDescription<Set<String>>},
        {"mAdditionalPropNames", MetaMemberOffset(&SaveGame::mAdditionalPropNames), 0,
         &GetMetaClassDescription<Set<String>>},
    };
    static MetaMemberDescription sMembers[std::size(members)];
    static MetaOperationDescription sSerialize;
    d->mExtension = "save";
    d->mLifecycle = &MetaLifecycle<SaveGame>::kTable;
    d->AddMembers(sMembers, members);
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &SerializeSaveGame);
    return d;
}
