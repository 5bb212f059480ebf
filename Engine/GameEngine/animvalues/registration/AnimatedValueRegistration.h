#pragma once

#include "animvalues/CreateAnimationMixerInfo.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"

// The four drivers this library adds to the start-up registration of types.
// Each build step builds a description only when it is not built yet (one
// built by an earlier lookup stays as it is); every install keeps an entry
// already there. Running a driver again, also after the reflection shutdown,
// builds the same descriptions again. Main thread, before scripts start.

// Operation 42 on the nine scalar types (arithmetic/ArithmeticOperations.h).
void RegisterArithmeticOperations();
// Operation 48 on the mixed value types (computed/ComputedValueOperations.h).
void RegisterComputedValueOperations();
// Per resource type R: R's description, Handle<R>'s, and operations 48
// (create a computed value) and 7 (create an animation mixer) on Handle<R>,
// installed also when the handle's description was built before.
void RegisterHandleMixerMetaClasses();
// Per animated value type T: KeyframedValue<T>, CompressedKeys<T> and
// SingleValue<T>. Their key records, key arrays, interfaces and mixers are
// built when first asked for.
void RegisterAnimatedValueMetaClasses();

// The four in the order the registration pass runs them: the two operation
// installers, then the handle mixers and the animated values. The global type
// registration will call the drivers from its own pass; until it exists the
// engine's start-up runs them through this one call (InstallAnimValues).
void RegisterAnimatedValueTypes();

// Operation 7 of Handle<R>: a mixer of handle values from animation
// playback, through its seam (none until playback exists: null, 0).
MetaOpResult MetaOperation_CreateHandleMixer(void* pObj, MetaClassDescription* pClassDescription,
                                             MetaMemberDescription* pContextDescription, void* pUserData);

// Operation 7 on Handle<R>'s description from one static entry per R.
template <class H>
void InstallHandleMixerOperation()
{
    static MetaOperationDescription sEntry;
    GetMetaClassDescription<H>()->InstallSpecializedOperation(&sEntry, eMetaOpCreateAnimationMixer,
                                                              &MetaOperation_CreateHandleMixer);
}
