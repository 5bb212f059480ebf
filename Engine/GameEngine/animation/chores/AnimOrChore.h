#pragma once

#include "animation/chores/Chore.h"
#include "animation/resource/Animation.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"
#include "resource/Handle.h"

// One thing to play: an animation or a chore. The setters keep at most one
// of the two handles set; a pair that holds both (copied field by field, or
// read so) answers from the animation first. The handle "in use" is the
// animation's while its object is there or loads, else the chore's. Queries
// load on demand. A locked pair holds one lock on each of its records.
// Main thread only.
class AnimOrChore {
public:
    AnimOrChore() = default;
    // A copy of a locked pair takes locks of its own.
    AnimOrChore(const AnimOrChore& other);
    AnimOrChore& operator=(const AnimOrChore& other);
    ~AnimOrChore();

    // Unlocked and empty.
    void Clear();
    // Locks each record once; a locked pair stays as it is.
    void Lock();
    bool IsLocked() const { return mbLocked; }
    void SetAnimation(const Handle<Animation>& animation);
    void SetChore(const Handle<Chore>& chore);
    // Empties the pair; then a name ending ".chore" sets the chore and one
    // ending ".anm" the animation (the extension's letter case must match).
    void SetName(const String& name);
    // The animation's name, else the chore's, else empty; loads nothing.
    const String& GetName() const;
    // Whether the animation, else the chore, is there or loads.
    bool Load() const;
    bool IsEmpty() const { return !Load(); }
    void* GetObject() const;
    // Animation's description when the animation is in use, else Chore's
    // (also for an empty pair).
    MetaClassDescription* GetObjectDescription() const;
    // The length of what is in use in seconds; 0 for nothing.
    float GetLength() const;
    // Names compared exactly.
    bool CompareNames(const AnimOrChore& other) const { return GetName() == other.GetName(); }

    // ConvertFrom (6): a Handle<Animation> or Handle<Chore> as the setters
    // take it; anything else answers 2, left to the caller's fallback.
    static MetaOpResult MetaOperation_ConvertFrom(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
    // Equivalence (9): CompareNames.
    static MetaOpResult MetaOperation_Equivalence(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
    // FromString (10): SetName. ToString (23): GetName.
    static MetaOpResult MetaOperation_FromString(void* pObj, MetaClassDescription* pClassDescription,
                                                 MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_ToString(void* pObj, MetaClassDescription* pClassDescription,
                                               MetaMemberDescription* pContextDescription, void* pUserData);
    // LoadDependentResources (13): of the named handle, the animation's
    // first; a failure prints one line with the name.
    static MetaOpResult MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription* pClassDescription,
                                                             MetaMemberDescription* pContextDescription,
                                                             void* pUserData);
    // Preload at a time (54): asks the record in use, which never preloads: 0.
    static MetaOpResult MetaOperation_PreloadAtTime(void* pObj, MetaClassDescription* pClassDescription,
                                                    MetaMemberDescription* pContextDescription, void* pUserData);

    static const char* GetMetaTypeName() { return "AnimOrChore"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Handle<Animation> mhAnim;
    Handle<Chore> mhChore;

private:
    void Unlock();
    void ModifyLocks(int delta);

    bool mbLocked = false;
};
