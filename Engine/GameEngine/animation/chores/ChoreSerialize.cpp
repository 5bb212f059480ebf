// The chore file: the chore's members by the default serialization, then as
// many resource records and agent records as the members count, each with
// no framing of its own. A read trusts nothing it finds: counts must fit the
// stream, every record must read whole, and an agent's resource index must
// name a resource (one that does not is dropped). Anything else fails the
// load with one console line naming the file, and the chore is left empty.
#include "animation/chores/Chore.h"
#include "core/console/ConsoleBase.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

// The fewest bytes a record can take in any stream layout: enough to refuse
// a count that the rest of the file could never hold.
namespace {
constexpr int64_t kMinResourceRecordBytes = 16;
constexpr int64_t kMinAgentRecordBytes = 8;
} // namespace

class ChoreReader {
public:
    ChoreReader(Chore& chore, MetaStream& stream) : mChore(chore), mStream(stream) {}

    bool Read()
    {
        mChore.Clear();
        ::MetaOperation_Serialize(&mChore, GetMetaClassDescription<Chore>(), nullptr, &mStream);
        if (mStream.HasFailed())
            return Fail("its members cannot be read");
        const int32_t resources = mChore.mNumResources;
        const int32_t agents = mChore.mNumAgents;
        if (resources < 0 || agents < 0 ||
            resources * kMinResourceRecordBytes + agents * kMinAgentRecordBytes > mStream.GetBytesRemaining())
            return Fail(String::Format("%d resources and %d agents do not fit the file", int(resources), int(agents)));

        for (int32_t i = 0; i < resources; ++i) {
            auto* resource = new ChoreResource;
            mChore.AppendResource(resource);
            String problem;
            if (!ChoreResource::SerializeRecord(*resource, mStream, problem))
                return Fail(String::Format("resource %d of %d (\"%s\"): ", int(i + 1), int(resources),
                                           resource->mResName.c_str()) +
                            problem);
        }
        MetaClassDescription* agentType = GetMetaClassDescription<ChoreAgent>();
        for (int32_t i = 0; i < agents; ++i) {
            auto* agent = new ChoreAgent;
            mChore.AppendAgent(agent);
            PerformMetaOperation(agent, agentType, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &mStream);
            if (mStream.HasFailed())
                return Fail(String::Format("agent %d of %d cannot be read", int(i + 1), int(agents)));
        }
        DropMissingResourceIndices();
        return true;
    }

private:
    bool Fail(const String& problem)
    {
        ConsolePrintf(0, nullptr, "Chore \"%s\": %s.\n", FileName().c_str(), problem.c_str());
        mChore.Clear();
        mChore.mDependencies.Clear();
        mStream.SetFailed();
        return false;
    }

    // Playback reaches resources by these indices without a check.
    void DropMissingResourceIndices()
    {
        const int count = mChore.GetResourceCount();
        for (const Ptr<ChoreAgent>& agent : mChore.mAgents) {
            DCArray<int>& indices = agent->mResources;
            for (int i = indices.GetSize() - 1; i >= 0; --i) {
                if (indices[i] >= 0 && indices[i] < count)
                    continue;
                ConsolePrintf(0, nullptr, "Chore \"%s\": agent \"%s\" names resource %d of %d; the index is dropped.\n",
                              FileName().c_str(), agent->mAgentName.c_str(), indices[i], count);
                indices.RemoveElement(i);
            }
        }
    }

    String FileName() const { return mStream.GetFileName().empty() ? mChore.mName : mStream.GetFileName(); }

    Chore& mChore;
    MetaStream& mStream;
};

MetaOpResult Chore::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* chore = static_cast<Chore*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!chore || !stream)
        return eMetaOp_Fail;
    if (stream->IsReading())
        return ChoreReader(*chore, *stream).Read() ? eMetaOp_Succeed : eMetaOp_Fail;

    chore->mNumResources = chore->mResources.GetSize();
    chore->mNumAgents = chore->mAgents.GetSize();
    ::MetaOperation_Serialize(chore, GetMetaClassDescription<Chore>(), nullptr, stream);
    String problem;
    for (const Ptr<ChoreResource>& resource : chore->mResources)
        ChoreResource::SerializeRecord(*resource, *stream, problem);
    MetaClassDescription* agentType = GetMetaClassDescription<ChoreAgent>();
    for (const Ptr<ChoreAgent>& agent : chore->mAgents)
        PerformMetaOperation(agent.get(), agentType, nullptr, eMetaOpSerialize, &::MetaOperation_Serialize, stream);
    return eMetaOp_Succeed;
}
