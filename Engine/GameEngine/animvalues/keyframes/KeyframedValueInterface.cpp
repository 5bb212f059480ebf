/*
 * Gives code that doesn't know a curve's value type a key search built on the virtual sample
 * getters, and a way from this part to the complete object. The lifecycle table fills only that
 * last entry.
 */
#include "animvalues/keyframes/KeyframedValueInterface.h"

namespace {

// Only keyframed values create this part; the description creates nothing.
constexpr MetaLifecycleTable kInterfaceLifecycle = {
    nullptr, nullptr, nullptr, nullptr, nullptr, &KeyframedValueInterface::GetDynamicClassDescription,
};

} // namespace

MetaClassDescription* KeyframedValueInterface::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<KeyframedValueInterface>();
}

int KeyframedValueInterface::FindSampleAtTime(float time)
{
    int found = -1;
    const int count = GetNumSamples();
    for (int i = 0; i < count; ++i) {
        const KeyframeSampleBase* sample = GetSample(i);
        // No early exit: with keys at 0, 1 and 2, time 1.5 ends on index 1. Null records are
        // passed over.
        if (sample && sample->mTime <= time)
            found = i;
    }
    return found;
}

MetaClassDescription* KeyframedValueInterface::DescribeMetaClass(MetaClassDescription* d)
{
    // Adds nothing to a stream.
    d->mFlags |= eMetaClass_NotSerialized;
    d->mLifecycle = &kInterfaceLifecycle;
    return d;
}

void KeyframedValueInterface::GetDynamicClassDescription(void** object, MetaClassDescription** description)
{
    if (!object || !*object || !description)
        return;
    // A cast from void* adjusts nothing, so the pointer must already be to this part.
    auto* keyframed = static_cast<KeyframedValueInterface*>(*object);
    *description = keyframed->GetMetaClassDescription();
    *object = keyframed->GetObjectAddress();
}
