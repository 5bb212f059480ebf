#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/Flags.h"
#include "resource/Ptr.h"

class Chore;
class ChoreResource;
class MetaClassDescription;

// Which actor of the acting system stands for which agent.
struct ActorAgentBinding {
    Symbol mActorName;
    Symbol mAgentName;

    static const char* GetMetaTypeName() { return "ActorAgentBinding"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// One agent a chore drives: the world agent's name and the chore's resources
// that act on it (indices into the chore's resource array, no duplicates).
// Owned by its chore; main thread only.
class ChoreAgent {
public:
    // Where the agent is attached while the chore plays.
    struct Attachment {
        bool mbDoAttach = false;
        String mAttachTo;     // a world agent's name, or "nothing"
        String mAttachToNode; // a bone of that agent; empty: its root node
        Vector3 mAttachPos;
        Quaternion mAttachQuat;
        bool mbAttachPreserveWorldPos = true;
        bool mbLeaveAttachedWhenComplete = false;

        static const char* GetMetaTypeName() { return "ChoreAgent::Attachment"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Bits of mFlags.
    enum : uint32_t {
        eAgentNoKind4Values = 0x1, // values of kind 4 are not bound for this agent
    };
    // What the name of an agent's blocking resource adds to the agent's.
    static constexpr const char* kBlockingSuffix = " blocking";

    const String& GetAgentName() const { return mAgentName; }
    Chore* GetChore() const { return mpChore; }
    void SetChore(Chore* chore) { mpChore = chore; }
    int GetResourceCount() const { return mResources.GetSize(); }
    // No bounds check: callers pass an index below GetResourceCount.
    int GetResourceIndex(int i) const { return mResources[i]; }
    // Appends the index unless it is there already.
    void AddResourceIndex(int index);
    // Forgets `index` and lowers every greater index by one, so the others
    // still name the same resources once the chore has removed resource `index`.
    void RemoveResourceIndex(int index);
    // The chore's first resource named like this agent (letter case ignored).
    Ptr<ChoreResource> GetFirstResourceNamed() const;
    // The resource named after the agent and " blocking"; made (an agent
    // resource of priority 100000 with no curves) when absent and `create`.
    Ptr<ChoreResource> GetBlockingResource(bool create);
    // Renames the agent, the resource named like it and its blocking
    // resource (which is not made here).
    void SetAgentName(const String& name);

    static const char* GetMetaTypeName() { return "ChoreAgent"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Chore* mpChore = nullptr;
    String mAgentName;
    ActorAgentBinding mAABinding;
    Flags mFlags;
    DCArray<int> mResources;
    Attachment mAttachment;
};
