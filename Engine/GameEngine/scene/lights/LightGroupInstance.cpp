/*
 * Keeps a render object's light choice and its place in a light group's instance list in step
 * while the object is copied, assigned, rebound or destroyed. The values and the list membership
 * are handled apart: CopyValues moves only data, while the callers link and unlink through the
 * group.
 */
#include "scene/lights/LightGroupInstance.h"

#include "meta/MetaLifecycle.h"
#include "scene/lights/LightGroup.h"

LightGroupInstance::LightGroupInstance() = default;

// The list node base is built fresh rather than copied, because copied links would point into the
// source's neighbours without the list knowing this node.
LightGroupInstance::LightGroupInstance(const LightGroupInstance& other)
    : ShaderParams(other), ListNode<LightGroupInstance, 0>()
{
    CopyValues(other);
    // Right after the source, which leaves when its storage is released.
    if (other.group) {
        group = other.group;
        group->InsertInstanceAfter(&other, this);
    }
}

LightGroupInstance& LightGroupInstance::operator=(const LightGroupInstance& other)
{
    if (this == &other)
        return *this;
    // Within one group the instance keeps its place and only takes the values. Otherwise it leaves
    // the old list first, since one node cannot stand in two lists. LeaveGroup's light reset is
    // not needed, as CopyValues overwrites the lights.
    if (group != other.group) {
        if (group)
            group->RemoveInstance(this);
        group = other.group;
        if (group)
            group->InsertInstanceAfter(&other, this);
    }
    CopyValues(other);
    return *this;
}

LightGroupInstance::~LightGroupInstance()
{
    LeaveGroup();
}

void LightGroupInstance::CopyValues(const LightGroupInstance& other)
{
    for (int i = 0; i < kSlotCount; ++i)
        slots[i] = other.slots[i];
    otherLights = other.otherLights;
    directionalLights = other.directionalLights;
    ambientLight = other.ambientLight;
    lightsChanged = other.lightsChanged;
    groupName = other.groupName;
    bounds = other.bounds;
    box = other.box;
    for (int i = 0; i < 3; ++i)
        flags[i] = other.flags[i];
}

void LightGroupInstance::SetGroup(LightGroup* newGroup)
{
    LeaveGroup();
    group = newGroup;
    if (group)
        group->AddInstance(this);
}

void LightGroupInstance::LeaveGroup()
{
    // An unbound instance returns here with its lights untouched.
    if (!group)
        return;
    group->RemoveInstance(this);
    group = nullptr;
    ResetLights();
}

void LightGroupInstance::ResetLights()
{
    for (Slot& slot : slots)
        slot = Slot();
    otherLights.clear();
    directionalLights.clear();
    ambientLight = nullptr;
}

MetaClassDescription* LightGroupInstance::DescribeMetaClass(MetaClassDescription* d)
{
    d->mLifecycle = &MetaLifecycle<LightGroupInstance>::kTable;
    return d;
}
