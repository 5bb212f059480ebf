/*
 * Compiles the mixers of the handle types named here and creates one from a type's description.
 * CreateHandleMixer searches a table of getter and creator pairs and passes a description it does
 * not find on to the foreign handle mixers.
 */
#include "animation/mixing/HandleMixers.h"

#include "animation/mixing/AnimationMixerCompute.h"
#include "animation/mixing/ForeignHandleMixer.h"
#include "animation/mixing/HandleMixingRules.h"

// The header declares these extern, which keeps other files from instantiating them, so each type
// declared there needs its line here to link.
template class AnimationMixer<Handle<Animation>>;
template class AnimationMixer<Handle<AnimOrChore>>;
template class AnimationMixer<Handle<BlendMode>>;
template class AnimationMixer<Handle<Chore>>;
template class AnimationMixer<Handle<D3DMesh>>;
template class AnimationMixer<Handle<Font>>;
template class AnimationMixer<Handle<PropertySet>>;
template class AnimationMixer<Handle<Scene>>;
template class AnimationMixer<Handle<Skeleton>>;
template class AnimationMixer<Handle<Z6EffectBinary>>;
template class AnimationMixer<Handle<Z6Texture>>;

namespace {

struct HandleMixerType {
    MetaClassDescriptionGetter mGetDescription;
    AnimationMixerBase* (*mCreate)();
};

template <class R>
constexpr HandleMixerType HandleType()
{
    // The lambda captures nothing and so converts to a plain function pointer, which lets the
    // table be constexpr.
    return {&GetMetaClassDescription<Handle<R>>,
            [] { return static_cast<AnimationMixerBase*>(AnimationMixer<Handle<R>>::Create()); }};
}

constexpr HandleMixerType kHandleTypes[] = {
    HandleType<Animation>(), HandleType<AnimOrChore>(),    HandleType<BlendMode>(),   HandleType<Chore>(),
    HandleType<D3DMesh>(),   HandleType<Font>(),           HandleType<PropertySet>(), HandleType<Scene>(),
    HandleType<Skeleton>(),  HandleType<Z6EffectBinary>(), HandleType<Z6Texture>(),
};

} // namespace

AnimationMixerBase* CreateHandleMixer(MetaClassDescription* handleType)
{
    if (!handleType)
        return nullptr;
    // Types are matched by the address of their description.
    for (const HandleMixerType& type : kHandleTypes)
        if (type.mGetDescription() == handleType)
            return type.mCreate();
    return CreateForeignHandleMixer(handleType);
}
