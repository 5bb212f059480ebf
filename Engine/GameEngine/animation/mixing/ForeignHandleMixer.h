#pragma once

class AnimationMixerBase;
class MetaClassDescription;

// The mixer of a handle type whose resource type lives in a library above
// this one (dialogs, sounds, rules, saves, walk boxes...): the handle mixers'
// code, run on the handles' common base, and a description of its own per
// handle type, "AnimationMixer<Handle<R>>", built on first use. Null for a
// description that is not a handle's, or once 32 such types have mixers.
AnimationMixerBase* CreateForeignHandleMixer(MetaClassDescription* handleType);
