/*
 * Binds a chore resource to the object it plays, takes its length from that object and sees to the
 * default control curves. SetResourceName lets go of the old object, binds the new one by name,
 * then asks its type for the length and the set-up. An embedded object stays bound and only its
 * record is renamed, while an agent resource is given no object. These paths follow mbEmbedded and
 * mbIsAgentResource as they stand at the call.
 */
#include "animation/chores/ChoreResource.h"

#include "animation/chores/Chore.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "meta/MetaOperations.h"

namespace {

// Property-set bit every resource's own set carries.
constexpr uint32_t kResourcePropertiesFlag = 0x4;

// A control curve without keys: `kind` says what it drives.
void AddControlCurve(Animation& animation, const char* name, int kind, float maxValue)
{
    auto* curve = new KeyframedValue<float>;
    curve->mName = Symbol(name);
    curve->SetValueKind(kind);
    curve->mMinVal = 0.0f;
    curve->mMaxVal = maxValue;
    animation.mValues.Add(Ptr<AnimationValueInterfaceBase>(static_cast<AnimatedValueInterface<float>*>(curve)));
}

} // namespace

ChoreResource::ChoreResource()
{
    mResourceProperties.mPropertyFlags.Set(kResourcePropertiesFlag);
}

ChoreResource::~ChoreResource()
{
    ReleaseObject();
}

Ptr<AnimationValueInterfaceBase> ChoreResource::FindValue(const Symbol& name, MetaClassDescription* valueType) const
{
    return mControlAnimation.FindValue(name, valueType);
}

void ChoreResource::SetResourceName(const String& name)
{
    if (!mbEmbedded) {
        ReleaseObject();
        // An agent resource has no object of its own.
        if (!mbIsAgentResource)
            mhObject.SetObject(name, nullptr);
    } else if (!mbIsAgentResource) {
        if (HandleObjectInfo* record = mhObject.GetHandleObjectInfo())
            record->SetName(name);
    }
    mResName = name;

    // For an agent resource the object is null here and the last branch is skipped too, so
    // renaming it leaves its length and curves alone.
    void* object = mbIsAgentResource ? nullptr : mhObject.GetObject();
    MetaClassDescription* type = mhObject.GetTypeDescription();
    if (object && type) {
        // Starts from the present length, so an operation that writes nothing leaves it as it was.
        // It is settled before the set-up because a new "time" curve takes mResLength as its
        // maximum.
        float length = mResLength;
        PerformMetaOperation(object, type, nullptr, eMetaOpGetLength, &MetaOperation_GetLength, &length);
        mResLength = length;
        PerformMetaOperation(object, type, nullptr, eMetaOpSetupChoreResource, &MetaOperation_SetupChoreResource, this);
    } else if (!mbIsAgentResource) {
        EnsureTimeAndContributionValues();
    }
}

void ChoreResource::ReleaseObject()
{
    if (mbIsAgentResource)
        return;
    HandleObjectInfo* record = mhObject.GetHandleObjectInfo();
    if (!record)
        return;
    // The embedded object lives as long as its record: when this handle is
    // the last, it goes now.
    if (mbEmbedded && record->mHandleCount == 1) {
        // Object and type are read before the record is emptied, since both are needed for the
        // deletion. Emptying first means the record no longer points at the object while it is
        // destroyed.
        void* object = record->mpObject;
        MetaClassDescription* type = record->mpObjectDescription;
        record->SetObject(nullptr);
        if (object && type)
            type->Delete(object);
    }
    mhObject.Clear();
}

void ChoreResource::Reset()
{
    ReleaseObject();
    mBlocks.Clear();
}

void ChoreResource::EnsureTimeAndContributionValues()
{
    // Values already present are kept as they are, so repeated calls add nothing. For a resource
    // of length 2 without curves, "time" gets the range 0 to 2 and "contribution" 0 to 1.
    if (!mControlAnimation.FindValue(Symbol("time")))
        AddControlCurve(mControlAnimation, "time", 1, mResLength);
    if (!mControlAnimation.FindValue(Symbol("contribution")))
        AddControlCurve(mControlAnimation, "contribution", 2, 1.0f);
}

MetaOpResult ChoreResource::LoadDependentResources(void* userData)
{
    // A disabled resource, or one without an object, counts as success, so it does not make the
    // whole chore's load fail.
    if (!mbEnabled)
        return eMetaOp_Succeed;
    void* object = mhObject.GetObject();
    MetaClassDescription* type = mhObject.GetTypeDescription();
    if (!object || !type)
        return eMetaOp_Succeed;
    return PerformMetaOperation(object, type, nullptr, eMetaOpLoadDependentResources,
                                &::MetaOperation_LoadDependentResources, userData);
}

MetaOpResult ChoreResource::MetaOperation_SetupChoreResource(void*, MetaClassDescription*, MetaMemberDescription*,
                                                             void* pUserData)
{
    if (auto* resource = static_cast<ChoreResource*>(pUserData))
        resource->EnsureTimeAndContributionValues();
    return eMetaOp_Succeed;
}
