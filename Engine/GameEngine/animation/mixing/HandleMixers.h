#pragma once

#include "animation/chores/AnimOrChore.h"
#include "animation/chores/Chore.h"
#include "animation/mixing/AnimationMixer.h"
#include "animation/resource/Animation.h"
#include "propertyset/PropertySet.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/mesh/BlendMode.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "resource/Handle.h"
#include "scene/Scene.h"
#include "typedesc/skeleton/Skeleton.h"

// The mixers of the handle types, AnimationMixer<Handle<R>>, one class per
// resource type of this library and those below it (HandleMixers.cpp lists
// them); the resource types of the libraries above get theirs from
// ForeignHandleMixer.h. All pick one handle (HandleMixingRules.h).

// Operation 7 of a handle type, through AnimationSeam: a new mixer of the
// handle type whose description is given; null for a type that is no
// handle's.
AnimationMixerBase* CreateHandleMixer(MetaClassDescription* handleType);

extern template class AnimationMixer<Handle<Animation>>;
extern template class AnimationMixer<Handle<AnimOrChore>>;
extern template class AnimationMixer<Handle<BlendMode>>;
extern template class AnimationMixer<Handle<Chore>>;
extern template class AnimationMixer<Handle<D3DMesh>>;
extern template class AnimationMixer<Handle<Font>>;
extern template class AnimationMixer<Handle<PropertySet>>;
extern template class AnimationMixer<Handle<Scene>>;
extern template class AnimationMixer<Handle<Skeleton>>;
extern template class AnimationMixer<Handle<Z6EffectBinary>>;
extern template class AnimationMixer<Handle<Z6Texture>>;
