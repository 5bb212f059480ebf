/*
 * Describes the condition kinds to the meta system and lets each make its run-time instance. The
 * rule, time and input conditions register DlgCondition as their base and add their own members,
 * and DlgCondition in turn registers the id owner. CreateInstance returns an instance the caller
 * owns, CreateInstanceIn builds the same kind in the caller's slot. Both name the kind by one enum
 * value, which has to match the class, and pass a weak pointer, so an instance may outlive its
 * condition.
 */
#include "dlg/conditions/DlgCondition.h"

#include "dlg/ids/DlgDescribe.h"

namespace {

// Registers the shared base at offset 0, which holds for a kind that has DlgCondition as its sole
// base. The record must be a static of the calling kind, as each description needs its own.
MetaMemberDescription* AddConditionBase(MetaClassDescription* description, MetaMemberDescription* record)
{
    return description->AddMember(record, "Baseclass_DlgCondition", 0, eMetaMember_BaseClass,
                                  &::GetMetaClassDescription<DlgCondition>);
}

} // namespace

MetaClassDescription* DlgCondition::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgCondition>();
}

MetaClassDescription* DlgCondition::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sBase;
    description->mFlags |= 0x8;
    // DlgCondition has pure virtual methods, so no object of exactly this type can be made; it
    // gets the table for abstract types where the kinds below use the polymorphic one.
    description->mLifecycle = &DlgAbstractLifecycle<DlgCondition>::kTable;
    // The id owner is the second base, after WeakPointerID, so its offset is worked out rather
    // than taken as 0.
    description->AddMember(&sBase, "Baseclass_DlgObjIDOwner", DlgBaseOffset<DlgCondition, DlgObjIDOwner>(),
                           eMetaMember_BaseClass | 0x20, &::GetMetaClassDescription<DlgObjIDOwner>);
    return description;
}

// Virtual, so code that holds a plain DlgCondition pointer gets the description of the actual
// kind. Copying and deleting a condition depend on this; a new kind must override it.
MetaClassDescription* DlgConditionRule::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgConditionRule>();
}

std::unique_ptr<DlgConditionInstance> DlgConditionRule::CreateInstance()
{
    return CreateDlgConditionInstance(DlgConditionInstance::eRule, WeakPointer<DlgCondition>(this));
}

// The instance is constructed in the slot, so the pointer must not be used once the slot is gone.
DlgConditionInstance* DlgConditionRule::CreateInstanceIn(DlgConditionInstanceSlot& slot)
{
    return ConstructDlgConditionInstance(DlgConditionInstance::eRule, WeakPointer<DlgCondition>(this), slot);
}

MetaClassDescription* DlgConditionRule::DescribeMetaClass(MetaClassDescription* description)
{
    // Static, so that the addresses given to the description stay valid after this call.
    static MetaMemberDescription sBase, sRule;
    description->mLifecycle = &MetaLifecyclePolymorphic<DlgConditionRule>::kTable;
    AddConditionBase(description, &sBase);
    description->AddMember(&sRule, "mRule", MetaMemberOffset(&DlgConditionRule::mRule), 0,
                           &::GetMetaClassDescription<Rule>);
    return description;
}

MetaClassDescription* DlgConditionTime::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgConditionTime>();
}

std::unique_ptr<DlgConditionInstance> DlgConditionTime::CreateInstance()
{
    return CreateDlgConditionInstance(DlgConditionInstance::eTime, WeakPointer<DlgCondition>(this));
}

DlgConditionInstance* DlgConditionTime::CreateInstanceIn(DlgConditionInstanceSlot& slot)
{
    return ConstructDlgConditionInstance(DlgConditionInstance::eTime, WeakPointer<DlgCondition>(this), slot);
}

MetaClassDescription* DlgConditionTime::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sBase, sDuration, sSeconds;
    // One description per named value: a new duration class needs both arrays enlarged together.
    static MetaEnumDescription sDurations[2];
    // The names are paired with the values 1 and 2, so 0 has no name here.
    static const DlgEnumValue kDurations[2] = {{"eTimed", eTimed}, {"eIndefinitely", eIndefinitely}};
    description->mLifecycle = &MetaLifecyclePolymorphic<DlgConditionTime>::kTable;
    AddConditionBase(description, &sBase);
    AddDlgEnumMember(description, &sDuration, "mDurationClass", MetaMemberOffset(&DlgConditionTime::mDurationClass),
                     sDurations, kDurations);
    // The offset is taken from the member itself, so registering the members in another order than
    // the class declares them does no harm.
    description->AddMember(&sSeconds, "mSeconds", MetaMemberOffset(&DlgConditionTime::mSeconds), 0,
                           &::GetMetaClassDescription<float>);
    return description;
}

MetaClassDescription* DlgConditionInput::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<DlgConditionInput>();
}

std::unique_ptr<DlgConditionInstance> DlgConditionInput::CreateInstance()
{
    return CreateDlgConditionInstance(DlgConditionInstance::eInput, WeakPointer<DlgCondition>(this));
}

DlgConditionInstance* DlgConditionInput::CreateInstanceIn(DlgConditionInstanceSlot& slot)
{
    return ConstructDlgConditionInstance(DlgConditionInstance::eInput, WeakPointer<DlgCondition>(this), slot);
}

// An input condition has no data of its own; what it registers comes from its base.
MetaClassDescription* DlgConditionInput::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sBase;
    description->mLifecycle = &MetaLifecyclePolymorphic<DlgConditionInput>::kTable;
    AddConditionBase(description, &sBase);
    return description;
}
