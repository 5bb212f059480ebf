#pragma once

#include <cstdint>

#include "animation/resource/Animation.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/Flags.h"
#include "propertyset/PropertySet.h"
#include "resource/HandleBase.h"
#include "resource/Ptr.h"

class AnimationValueInterfaceBase;
class Chore;
class MetaStream;

// One thing a chore plays: a resource object (an animation, a sound, a nested
// chore, ...) found by name or stored inside the chore file, played over time
// blocks and shaped by the curves of its control animation. Owned by its
// chore; main thread only.
class ChoreResource {
public:
    // A stretch of chore time in which the resource plays.
    struct Block {
        float mStartTime = 0.0f;
        float mEndTime = 0.0f;
        bool mbLoopingBlock = false;
        float mScale = 1.0f;
        bool mbSelected = false; // the editor's selection, never stored

        bool operator==(const Block&) const = default;

        static const char* GetMetaTypeName() { return "ChoreResource::Block"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Bits of mFlags.
    enum : uint32_t {
        eResourceMusic = 0x4,     // the sub-controller plays as music
        eResourceBlocking = 0x10, // an agent's blocking resource
    };
    // The layout every written record has.
    static constexpr int32_t kCurrentVersion = 1;

    ChoreResource();
    ChoreResource(const ChoreResource&) = delete;
    ChoreResource& operator=(const ChoreResource&) = delete;
    // Lets go of the object (an embedded one only this resource holds is deleted).
    ~ChoreResource();

    Animation& GetControlAnimation() { return mControlAnimation; }
    // The first control value of that name and value type.
    Ptr<AnimationValueInterfaceBase> FindValue(const Symbol& name, MetaClassDescription* valueType) const;
    HandleBase GetResourceHandle() const { return mhObject; }
    void SetPriority(int32_t priority) { mPriority = priority; }
    void SetEnabled(bool enabled) { mbEnabled = enabled; }
    void SetIsAgentResource(bool agentResource) { mbIsAgentResource = agentResource; }
    void SetChore(Chore* chore) { mpChore = chore; }
    // Whether this voice line is the one of its agent's that plays.
    void SetRandomSFX(bool chosen) { mbRandomSFX = chosen; }
    bool IsRandomSFX() const { return mbRandomSFX; }
    Chore* GetChore() const { return mpChore; }

    // Names the resource and binds it to the object of that name (renames the
    // record of an embedded one); its length and curves follow the object, or
    // the default curves when there is none.
    void SetResourceName(const String& name);
    // Empties the handle; an embedded object only this resource holds is
    // deleted first. Nothing for an agent resource.
    void ReleaseObject();
    // ReleaseObject, then no blocks.
    void Reset();
    // The default chore set-up: "time" and "contribution" curves without keys
    // unless the control animation has values of those names.
    void EnsureTimeAndContributionValues();
    // Loads the enabled resource's object and lets it load what it needs.
    MetaOpResult LoadDependentResources(void* userData);

    // The record in a chore file (ChoreResourceSerialize.cpp): the members,
    // then, for an embedded resource, its object's types and the object.
    // Reading makes the embedded object and its record. False with the
    // reason in `problem` when the record cannot be read (the stream then
    // cannot go on); nothing made on the way is kept.
    static bool SerializeRecord(ChoreResource& resource, MetaStream& stream, String& problem);

    // Serialize (20): SerializeRecord, with one console line when it fails.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    // The default SetupChoreResource (2): EnsureTimeAndContributionValues on
    // the resource given as user data.
    static MetaOpResult MetaOperation_SetupChoreResource(void* pObj, MetaClassDescription* pClassDescription,
                                                         MetaMemberDescription* pContextDescription, void* pUserData);

    static const char* GetMetaTypeName() { return "ChoreResource"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Chore* mpChore = nullptr;
    int32_t mVersion = 0;
    String mResName;
    float mResLength = 2.0f;
    int32_t mPriority = 1;
    Flags mFlags;
    String mResourceGroup;
    HandleBase mhObject;
    Animation mControlAnimation;
    DCArray<Block> mBlocks;
    bool mbNoPose = false;
    bool mbEmbedded = false;
    bool mbEnabled = true;
    bool mbIsAgentResource = false;
    bool mbViewGraphs = false;
    bool mbViewEmptyGraphs = true;
    bool mbViewProperties = false;
    bool mbViewResourceGroups = false;
    int32_t mAAStatus = 0;
    PropertySet mResourceProperties;
    // Resource group name to weight: the resource's bone values act in
    // proportion to the bones' membership of these groups.
    Map<String, float> mResourceGroupInclude;

private:
    // A run-time choice, never stored: the chore file keeps no such flag.
    bool mbRandomSFX = false;
};
