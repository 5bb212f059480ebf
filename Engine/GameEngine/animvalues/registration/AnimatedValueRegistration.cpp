#include "animvalues/registration/AnimatedValueRegistration.h"

#include "animvalues/arithmetic/ArithmeticOperations.h"
#include "animvalues/compressed/CompressedKeys.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/PhonemeKey.h"
#include "animvalues/singles/SingleValue.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/ScriptEnum.h"
#include "meta/VertexSampleDescriptions.h"
#include "propertyset/PropertySet.h"
#include "render/effects/Z6EffectBinary.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/mesh/BlendMode.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "resource/Handle.h"
#include "scene/Scene.h"
#include "shell/seams/AnimationSeam.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

using PositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;
using NormalSample = Z6VertexBufferSample<Z6NormalSampleData, Z6HeapAllocator>;

// The handle descriptions are built by the resource cache, below the computed
// values, so the handle's operation 48 joins it here, on every run, as
// operation 7 does: every handle type can be mixed from the start.
template <class R>
void RegisterHandleMixerMetaClass()
{
    GetMetaClassDescription<R>();
    InstallComputedValueOperation<Handle<R>>();
    InstallHandleMixerOperation<Handle<R>>();
}

template <class T>
void RegisterAnimatedValueMetaClass()
{
    GetMetaClassDescription<KeyframedValue<T>>();
    GetMetaClassDescription<CompressedKeys<T>>();
    GetMetaClassDescription<SingleValue<T>>();
}

} // namespace

MetaOpResult MetaOperation_CreateHandleMixer(void*, MetaClassDescription* type, MetaMemberDescription*, void* pUserData)
{
    auto* info = static_cast<CreateAnimationMixerInfo*>(pUserData);
    if (!info)
        return eMetaOp_Fail;
    info->mpResult = info->mSelector != 0
                         ? nullptr
                         : static_cast<AnimationValueInterfaceBase*>(AnimationSeam::Get().CreateHandleMixer(type));
    return info->mpResult || info->mSelector != 0 ? eMetaOp_Succeed : eMetaOp_Fail;
}

// The resource types that exist so far, in the pass's order; each later
// resource type adds its row where the order puts it (ActorAgentMapper,
// Animation, AnimOrChore, AudioData, BlendMode, SoundData, Chore, D3DMesh,
// DialogResource, Dlg, Font, InputMapper, LanguageDatabase, LanguageResource,
// PhonemeTable, PropertySet, Rule, Rules, SaveGame, Scene, Skeleton,
// StyleGuide, StyleGuideRef, Z6EffectBinary, Z6Texture, VoiceData, WalkBoxes).
void RegisterHandleMixerMetaClasses()
{
    RegisterHandleMixerMetaClass<BlendMode>();
    RegisterHandleMixerMetaClass<D3DMesh>();
    RegisterHandleMixerMetaClass<Font>();
    RegisterHandleMixerMetaClass<PropertySet>();
    RegisterHandleMixerMetaClass<Scene>();
    RegisterHandleMixerMetaClass<Skeleton>();
    RegisterHandleMixerMetaClass<Z6EffectBinary>();
    RegisterHandleMixerMetaClass<Z6Texture>();
}

// The value types that exist so far, in the pass's order; the others join
// with their types (AnimOrChore first, Handle<Dlg> after Handle<D3DMesh>,
// Handle<PhonemeTable> before Handle<PropertySet>, Handle<SoundData> after it).
void RegisterAnimatedValueMetaClasses()
{
    RegisterAnimatedValueMetaClass<bool>();
    RegisterAnimatedValueMetaClass<Color>();
    RegisterAnimatedValueMetaClass<float>();
    RegisterAnimatedValueMetaClass<Handle<D3DMesh>>();
    RegisterAnimatedValueMetaClass<Handle<Font>>();
    RegisterAnimatedValueMetaClass<Handle<PropertySet>>();
    RegisterAnimatedValueMetaClass<Handle<Z6Texture>>();
    RegisterAnimatedValueMetaClass<int>();
    RegisterAnimatedValueMetaClass<PhonemeKey>();
    RegisterAnimatedValueMetaClass<Quaternion>();
    RegisterAnimatedValueMetaClass<ScriptEnum>();
    RegisterAnimatedValueMetaClass<String>();
    RegisterAnimatedValueMetaClass<PositionSample>();
    RegisterAnimatedValueMetaClass<NormalSample>();
    RegisterAnimatedValueMetaClass<Transform>();
    RegisterAnimatedValueMetaClass<Vector3>();
    RegisterAnimatedValueMetaClass<Polar>();
}

void RegisterAnimatedValueTypes()
{
    RegisterArithmeticOperations();
    RegisterComputedValueOperations();
    RegisterHandleMixerMetaClasses();
    RegisterAnimatedValueMetaClasses();
}
