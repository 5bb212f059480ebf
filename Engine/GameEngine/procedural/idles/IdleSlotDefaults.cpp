/*
 * Describes the idle settings to the meta system and finds a slot's stored defaults in the
 * preferences. A slot number is turned into a key from a fixed table, and the key into a pointer
 * to the value held in the property set. Idle instances ask again each time they resolve a time,
 * style or priority, so a changed preference counts from the next question. Null means that there
 * is no such value, and callers fall back to their own.
 */
#include "procedural/idles/IdleSlotDefaults.h"

#include <string>

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "propertyset/PropertySet.h"
#include "shell/GameEngine.h"

namespace {

// Reports success, so an operation that needs no work does not look like a failed one to its
// caller.
MetaOpResult DoNothing(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// Built once: the names stay valid for the process.
struct SlotKeys {
    // Names come first, as the keys are made from them. Index 0 is the background slot and index 3
    // is "Idle Slot 3", matching the order in which CreateIdlePrefs fills the slots.
    SlotKeys()
    {
        mNames[0] = "Idle Defaults: Background Slot";
        for (int n = 1; n <= kIdleLastSlot - 1; ++n)
            mNames[n] = "Idle Defaults: Idle Slot " + std::to_string(n);
        for (int i = 0; i < kCount; ++i)
            mKeys[i] = Symbol(mNames[i].c_str());
    }
    static constexpr int kCount = kIdleLastSlot - kIdleFirstSlot + 1;
    std::string mNames[kCount];
    Symbol mKeys[kCount];
};

const SlotKeys& Keys()
{
    // Built on the first call and not changed afterwards, which is why GetIdleSlotKeyName can hand
    // out pointers into it.
    static const SlotKeys sKeys;
    return sKeys;
}

// Both ends belong to the range. This check guards the table index, slot minus kIdleFirstSlot.
bool InRange(int slot)
{
    return slot >= kIdleFirstSlot && slot <= kIdleLastSlot;
}

} // namespace

// Only mTransitionStyleDummy is a described member, so the real style travels through it in both
// directions. Writing a style of 3 first copies 3 into the dummy, which is what gets stored;
// reading a stored 2 fills the dummy, which then sets the style to 2. As the dummy starts out
// equal to the style, a read that never reaches it leaves the style unchanged.
MetaOpResult IdleTransitionSettings::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                             MetaMemberDescription* pContextDescription,
                                                             void* pUserData)
{
    auto* settings = static_cast<IdleTransitionSettings*>(pObj);
    if (!settings)
        return eMetaOp_Fail;
    settings->mTransitionStyleDummy = settings->mTransitionStyle;
    const MetaOpResult result = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
    settings->mTransitionStyle = settings->mTransitionStyleDummy;
    return result;
}

MetaOpResult IdleTransitionSettings::MetaOperation_ObjectState(void* pObj, MetaClassDescription*,
                                                               MetaMemberDescription*, void* pUserData)
{
    auto* settings = static_cast<IdleTransitionSettings*>(pObj);
    if (!settings || !pUserData)
        return eMetaOp_Fail;
    // Takes the real style and not the dummy, which can be out of date between serializations.
    // Both operations run even if the first fails, and either failure fails the whole.
    const MetaOpResult style =
        PerformMetaOperation(&settings->mTransitionStyle, GetMetaClassDescription<int>(), nullptr, eMetaOpObjectState,
                             &::MetaOperation_ObjectState, pUserData);
    const MetaOpResult time =
        PerformMetaOperation(&settings->mTransitionTime, GetMetaClassDescription<float>(), nullptr, eMetaOpObjectState,
                             &::MetaOperation_ObjectState, pUserData);
    return style == eMetaOp_Fail || time == eMetaOp_Fail ? eMetaOp_Fail : eMetaOp_Succeed;
}

MetaClassDescription* IdleTransitionSettings::DescribeMetaClass(MetaClassDescription* description)
{
    // The tables are static because the description goes on using them after this function
    // returns.
    static MetaMemberDescription sMembers[2];
    // mTransitionStyle has no row of its own: a member added here is serialized under its name,
    // and the style goes through the dummy's row.
    static const MetaMemberRow kRows[2] = {
        {"mTransitionTime", MetaMemberOffset(&IdleTransitionSettings::mTransitionTime), 0,
         &GetMetaClassDescription<float>},
        {"mTransitionStyleDummy", MetaMemberOffset(&IdleTransitionSettings::mTransitionStyleDummy), 0,
         &GetMetaClassDescription<int>},
    };
    static MetaOperationDescription sOperations[5];
    description->mLifecycle = &MetaLifecyclePlain<IdleTransitionSettings>::kTable;
    // Operations 4, 46 and 34 have nothing to do for these settings.
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpFour, &DoNothing);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpFortySix, &DoNothing);
    description->InstallSpecializedOperation(&sOperations[2], eMetaOpThirtyFour, &DoNothing);
    // Replaces the generic serialization, which would store the dummy without bringing it up to
    // date.
    description->InstallSpecializedOperation(&sOperations[3], eMetaOpSerialize,
                                             &IdleTransitionSettings::MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[4], eMetaOpObjectState,
                                             &IdleTransitionSettings::MetaOperation_ObjectState);
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* IdleSlotDefaults::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[5];
    // The row names identify the members in stored data, so renaming one changes what existing
    // files match.
    static const MetaMemberRow kRows[5] = {
        {"mTransitionInDefault", MetaMemberOffset(&IdleSlotDefaults::mTransitionInDefault), 0,
         &GetMetaClassDescription<IdleTransitionSettings>},
        {"mTransitionDefault", MetaMemberOffset(&IdleSlotDefaults::mTransitionDefault), 0,
         &GetMetaClassDescription<IdleTransitionSettings>},
        {"mTransitionOutDefault", MetaMemberOffset(&IdleSlotDefaults::mTransitionOutDefault), 0,
         &GetMetaClassDescription<IdleTransitionSettings>},
        {"mBasePriority", MetaMemberOffset(&IdleSlotDefaults::mBasePriority), 0, &GetMetaClassDescription<int>},
        {"mSlotFriendlyName", MetaMemberOffset(&IdleSlotDefaults::mSlotFriendlyName), 0,
         &GetMetaClassDescription<Symbol>},
    };
    static MetaOperationDescription sOperations[2];
    description->mLifecycle = &MetaLifecycle<IdleSlotDefaults>::kTable;
    // Scripts edit the stored value in place: there is nothing to lock.
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpScriptLock, &DoNothing);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpScriptUnlock, &DoNothing);
    description->AddMembers(sMembers, kRows);
    return description;
}

// A slot out of range gives an empty symbol and not an error, so a caller with an unchecked number
// must test for it.
Symbol GetIdleSlotKey(int slot)
{
    return InRange(slot) ? Keys().mKeys[slot - kIdleFirstSlot] : Symbol();
}

// Null when the slot is out of range; otherwise the text belongs to the key table and must not be
// freed.
const char* GetIdleSlotKeyName(int slot)
{
    return InRange(slot) ? Keys().mNames[slot - kIdleFirstSlot].c_str() : nullptr;
}

// Takes any key, not just a slot's, and asks only that the handle refers to something, where
// GetIdleSlotDefaults requires the set to be loaded. The pointer leads into the property set:
// writing through it changes the preference itself.
IdleSlotDefaults* FindIdleSlotDefaults(Symbol key)
{
    const Handle<PropertySet>& prefs = GameEngine::GetPrefsHandle();
    if (!prefs.GetHandleObjectInfo())
        return nullptr;
    PropertySet* set = prefs.GetObject();
    return set ? set->GetKeyValuePtr<IdleSlotDefaults>(key, true) : nullptr;
}

// Tells whether a pointer still leads to a value in the preferences. It only compares addresses
// and never reads through the pointer, so one whose value has since gone can be asked about. The
// cost is a walk over the keys of the set and its parents.
bool IsStoredIdleSlotDefaults(const IdleSlotDefaults* value)
{
    PropertySet* prefs = value ? GameEngine::GetPrefsHandle().GetObject() : nullptr;
    if (!prefs)
        return false;
    // Looks at the set's own keys only; the parents are searched separately below.
    auto holds = [value](PropertySet& set) {
        Set<Symbol> keys;
        set.GetKeys(keys, false);
        for (const Symbol& key : keys)
            if (set.GetKeyValuePtr<IdleSlotDefaults>(key, false) == value)
                return true;
        return false;
    };
    if (holds(*prefs))
        return true;
    Set<Handle<PropertySet>> parents;
    prefs->GetParents(parents, true);
    // A parent whose object cannot be had is passed over, and the search goes on with the next.
    for (const Handle<PropertySet>& parent : parents)
        if (PropertySet* set = parent.GetObject(); set && holds(*set))
            return true;
    return false;
}

IdleSlotDefaults* GetIdleSlotDefaults(int slot)
{
    if (!InRange(slot))
        return nullptr;
    const Handle<PropertySet>& prefs = GameEngine::GetPrefsHandle();
    // Preferences that are not loaded count as having no defaults, so the idle code falls back to
    // its constants.
    if (!prefs.IsLoaded())
        return nullptr;
    PropertySet* set = prefs.GetObject();
    return set ? set->GetKeyValuePtr<IdleSlotDefaults>(GetIdleSlotKey(slot), true) : nullptr;
}
