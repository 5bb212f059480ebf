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
#include "render/effects/binaries/Z6EffectBinary.h"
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

// The handle descriptions are built by the resource cache, below the computed
// values, so the handle's operation 48 joins it here, on every run, as
// operation 7 does: every handle type can be mixed from the start. These are
// the resource types of the libraries below this one, in the pass's order.
void RegisterHandleMixerMetaClasses()
{
    static constexpr AnimatedValueTypeRow kRows[] = {
        HandleMixerRow<BlendMode>(),      HandleMixerRow<D3DMesh>(),   HandleMixerRow<Font>(),
        HandleMixerRow<PropertySet>(),    HandleMixerRow<Scene>(),     HandleMixerRow<Skeleton>(),
        HandleMixerRow<Z6EffectBinary>(), HandleMixerRow<Z6Texture>(),
    };
    RegisterAnimatedValueRows(kRows);
}

// The value types of this library and those below it, in the pass's order.
void RegisterAnimatedValueMetaClasses()
{
    static constexpr AnimatedValueTypeRow kRows[] = {
        AnimatedValueRow<bool>(),
        AnimatedValueRow<Color>(),
        AnimatedValueRow<float>(),
        AnimatedValueRow<Handle<D3DMesh>>(),
        AnimatedValueRow<Handle<Font>>(),
        AnimatedValueRow<Handle<PropertySet>>(),
        AnimatedValueRow<Handle<Z6Texture>>(),
        AnimatedValueRow<int>(),
        AnimatedValueRow<PhonemeKey>(),
        AnimatedValueRow<Quaternion>(),
        AnimatedValueRow<ScriptEnum>(),
        AnimatedValueRow<String>(),
        AnimatedValueRow<PositionSample>(),
        AnimatedValueRow<NormalSample>(),
        AnimatedValueRow<Transform>(),
        AnimatedValueRow<Vector3>(),
        AnimatedValueRow<Polar>(),
    };
    RegisterAnimatedValueRows(kRows);
}
