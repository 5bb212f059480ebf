/*
 * Builds the type descriptions for the chore classes, their containers and their keyframed curves,
 * then hooks AnimOrChore and Chore into the animated values. Each description is requested only
 * for the effect of the request, so the returned pointers are dropped. The computed value
 * operation is installed next, and a small table of rows goes to the animated values' registration
 * last.
 */
#include "animation/chores/ChoreTypes.h"

#include "animation/chores/AnimOrChore.h"
#include "animation/chores/AnimOrChoreValueRules.h"
#include "animation/chores/Chore.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "animvalues/registration/AnimatedValueRegistration.h"
#include "meta/ContainerDescriptions.h"

void RegisterChoreTypes()
{
    GetMetaClassDescription<Chore>();
    GetMetaClassDescription<Chore::EnumExtentsMode>();
    GetMetaClassDescription<ChoreResource>();
    GetMetaClassDescription<ChoreResource::Block>();
    GetMetaClassDescription<ChoreAgent>();
    GetMetaClassDescription<ChoreAgent::Attachment>();
    GetMetaClassDescription<ActorAgentBinding>();
    GetMetaClassDescription<DependencyLoader<1>>();
    GetMetaClassDescription<DCArray<ChoreResource::Block>>();
    GetMetaClassDescription<DCArray<Ptr<ChoreResource>>>();
    GetMetaClassDescription<DCArray<Ptr<ChoreAgent>>>();
    GetMetaClassDescription<DCArray<int>>();
    GetMetaClassDescription<DCArray<Handle<Chore>>>();
    GetMetaClassDescription<DCArray<Handle<AnimOrChore>>>();
    GetMetaClassDescription<KeyframedValue<Handle<Chore>>>();
    GetMetaClassDescription<DCArray<KeyframedValue<Handle<Chore>>::Sample>>();
    GetMetaClassDescription<DCArray<KeyframedValue<AnimOrChore>::Sample>>();
    // Between Color and PhonemeKey in the computed values' order.
    InstallComputedValueOperation<AnimOrChore>();
    // Both handle types get a mixer row, but only AnimOrChore gets an animated value row too.
    // Static storage keeps the table alive after the function returns.
    static constexpr AnimatedValueTypeRow kRows[] = {
        HandleMixerRow<AnimOrChore>(),
        HandleMixerRow<Chore>(),
        AnimatedValueRow<AnimOrChore>(),
    };
    RegisterAnimatedValueRows(kRows);
}
