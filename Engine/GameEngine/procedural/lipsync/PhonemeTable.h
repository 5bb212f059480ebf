#pragma once

#include <cstdint>

#include "animation/chores/AnimOrChore.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/Handle.h"

class Animation;
class Chore;

// The mouth shapes of one kind of character: per phoneme name the animation
// or chore that shapes the mouth for it (".ptable" files). A new table, and
// the object a load fills, lists the eleven mouth phonemes and "Default",
// each without a shape; "Neutral" (no mouth shape at all) is not among them.
// Entries are ordered by the Symbol's 64-bit value. Lookups of a phoneme
// without an entry give an empty name, length 0 and nothing else; none of
// them prints. Main thread only.
class PhonemeTable {
public:
    struct PhonemeEntry {
        // A constructor of its own, not member initializers: the map member
        // below asks whether it can be made before the table is complete.
        PhonemeEntry() : mRelativePriority(0) {}

        // Empty when the phoneme has no shape.
        AnimOrChore mAnimation;
        // Kept and stored; lip sync does not order shapes by it.
        int32_t mRelativePriority;

        static const char* GetMetaTypeName() { return "PhonemeTable::PhonemeEntry"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };
    using EntryMap = Map<Symbol, PhonemeEntry>;

    // The phonemes of a new table, in the order they are made.
    static constexpr int kNumDefaultPhonemes = 12;

    PhonemeTable();

    // The phoneme's entry (made with priority 0 when absent) plays the
    // animation and no chore, or the chore and no animation; its priority
    // stays.
    void SetAnimation(Symbol phoneme, const Handle<Animation>& animation);
    void SetChore(Symbol phoneme, const Handle<Chore>& chore);
    const PhonemeEntry* FindEntry(Symbol phoneme) const { return mAnimations.Find(phoneme); }
    // The animation's name, else the chore's; empty without an entry or a
    // shape. Loads nothing.
    String GetAnimationName(Symbol phoneme) const;
    // Adds every phoneme whose animation or chore is there or loads
    // (loading it).
    void CollectLoadablePhonemes(Set<Symbol>& phonemes) const;
    // Seconds; 0 without an entry.
    float GetLength(Symbol phoneme) const;

    static const char* GetMetaTypeName() { return "PhonemeTable"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    // The member-wise form. Read, a stream whose types name the phoneme map
    // of the older form (keyed by text, to bare animations) fails with one
    // line: its payload is laid out differently and would be misread.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    // LoadDependentResources (13) and preload (54): every shape fetched,
    // loading on demand; both always succeed.
    static MetaOpResult MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                             void*);
    static MetaOpResult MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData);

    String mName;
    EntryMap mAnimations;
};
