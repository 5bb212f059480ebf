#pragma once

#include <cstddef>

#include "animvalues/compressed/CompressedKeys.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "animvalues/CreateAnimationMixerInfo.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/singles/SingleValue.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"
#include "resource/Handle.h"
#include "resource/seams/HandleValueSeam.h"

// The four drivers this library adds to the start-up registration of types
// (RegisterAnimValuesTypes runs them in the pass's order: the two operation
// installers, then the handle mixers and the animated values). Each build
// step builds a description only when it is not built yet (one built by an
// earlier lookup stays as it is); every install keeps an entry already there.
// Running a driver again, also after the reflection shutdown, builds the same
// descriptions again. Main thread, before scripts start.

// Operation 42 on the nine scalar types (arithmetic/ArithmeticOperations.h).
void RegisterArithmeticOperations();
// Operation 48 on the mixed value types (computed/ComputedValueOperations.h).
void RegisterComputedValueOperations();
// The rows of the resource types of the libraries below this one (see
// HandleMixerRow).
void RegisterHandleMixerMetaClasses();
// The rows of the value types of this library and those below it (see
// AnimatedValueRow).
void RegisterAnimatedValueMetaClasses();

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

// Operation 48 of Handle<R>, which the handle's own description lists: a
// ComputedValueDerived<Handle<R>>.
template <class R>
class HandleComputedValues final : public HandleValueSeam<R> {
public:
    MetaOpResult CreateComputedValue(void* pUserData) override
    {
        return MetaOperation_CreateComputedValue<Handle<R>>(nullptr, nullptr, nullptr, pUserData);
    }

    static void Install()
    {
        static HandleComputedValues sInstance;
        HandleValueSeam<R>::Install(&sInstance);
    }
};

// Per resource type R: R's description, Handle<R>'s, its computed values
// (operation 48, through the handle's seam) and operation 7 (create an
// animation mixer) on Handle<R>, installed also when the handle's
// description was built before.
template <class R>
void RegisterHandleMixerMetaClass()
{
    GetMetaClassDescription<R>();
    HandleComputedValues<R>::Install();
    InstallHandleMixerOperation<Handle<R>>();
}

// Per animated value type T: KeyframedValue<T>, CompressedKeys<T> and
// SingleValue<T>. Their key records, key arrays, interfaces and mixers are
// built when first asked for.
template <class T>
void RegisterAnimatedValueMetaClass()
{
    GetMetaClassDescription<KeyframedValue<T>>();
    GetMetaClassDescription<CompressedKeys<T>>();
    GetMetaClassDescription<SingleValue<T>>();
}

// One type's row: what the animated values build for it. The library that
// owns a resource or value type lists its rows and registers them from its
// own type registration, after this library's in the root's order:
//     const AnimatedValueTypeRow kRows[] = {HandleMixerRow<Chore>(), AnimatedValueRow<AnimOrChore>()};
//     RegisterAnimatedValueRows(kRows);
struct AnimatedValueTypeRow {
    void (*mRegister)();
};

template <class R>
constexpr AnimatedValueTypeRow HandleMixerRow()
{
    return {&RegisterHandleMixerMetaClass<R>};
}

template <class T>
constexpr AnimatedValueTypeRow AnimatedValueRow()
{
    return {&RegisterAnimatedValueMetaClass<T>};
}

// Builds every row, in order; running it again builds nothing new.
template <size_t N>
void RegisterAnimatedValueRows(const AnimatedValueTypeRow (&rows)[N])
{
    for (const AnimatedValueTypeRow& row : rows)
        row.mRegister();
}
