#include "acting/directions/ActingCommandSequence.h"

#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"

bool ActingCommandSequence::Insert(const Context& given)
{
    // A copy first: `given` may be one of ours, and growing moves them.
    const Context context = given;
    int index = 0;
    while (index < mContexts.GetSize() && !(mContexts[index].mPosition > context.mPosition))
        ++index;
    if (!mContexts.Add(context))
        return false;
    // Move the later contexts up one place.
    for (int i = mContexts.GetSize() - 1; i > index; --i)
        mContexts[i] = mContexts[i - 1];
    mContexts[index] = context;
    return true;
}

void ActingCommandSequence::Filter(ActingCommandSequence& out, std::optional<int32_t> target,
                                   std::optional<int32_t> kind, const String* actor) const
{
    // Filtering into this sequence itself reads what it held before.
    const DCArray<Context> copy = &out == this ? mContexts : DCArray<Context>();
    for (const Context& context : &out == this ? copy : mContexts) {
        if ((target && context.mTarget != *target) || (kind && context.mKind != *kind) ||
            (actor && !context.mActor.IsEqualNoCase(*actor)))
            continue;
        out.Insert(context);
    }
}

void ActingCommandSequence::ResolveStopTargets()
{
    for (int i = 0; i < mContexts.GetSize(); ++i) {
        Context& stop = mContexts[i];
        if (stop.mKind != ActingCommand::eStop || stop.mTarget != ActingCommand::eTargetUnstated)
            continue;
        for (int j = i - 1; j >= 0; --j) {
            if (stop.Matches(mContexts[j])) {
                stop.mTarget = mContexts[j].mTarget;
                break;
            }
        }
    }
}

// Both are opaque to reflection: size and lifecycle only.
MetaClassDescription* ActingCommandSequence::Context::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<Context>::kTable;
    return description;
}

MetaClassDescription* ActingCommandSequence::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<ActingCommandSequence>::kTable;
    return description;
}
