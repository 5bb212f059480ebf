#pragma once

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/object/ObjectSerial.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/Flags.h"
#include "typedesc/skeleton/BoneContraints.h"

class MetaClassDescription;

// The joints of a character's skeleton, the resource of ".skl" files. Loaded
// member by member through its description (the file is exactly the default
// serialization of a Skeleton) and only read after that.
class Skeleton {
public:
    // One joint. Members marked unreflected are run-time values that are never
    // stored; they are copied with the entry all the same.
    struct Entry {
        Symbol mJointName;
        Symbol mParentName;
        // Index of the parent entry, -1 for a root. Always read from the file;
        // a new entry is a root so that no copy carries an unset index.
        int32_t mParentIndex = -1;
        float mBoneLength = 1.0f;     // reflected, never stored
        Vector3 mHomogeneousLocalPos; // unreflected
        Quaternion mHomogeneousRot;   // unreflected
        Vector3 mLocalPos;
        Quaternion mLocalQuat;
        Transform mRestXform;
        Vector3 mGlobalTranslationScale{1.0f, 1.0f, 1.0f};
        Vector3 mLocalTranslationScale{1.0f, 1.0f, 1.0f};
        Vector3 mAnimTranslationScale{1.0f, 1.0f, 1.0f};
        // Resource group name to the joint's weight in it.
        Map<String, float> mResourceGroupMembership;
        BoneContraints mConstraints;
        Flags mFlags;

        static const char* GetMetaTypeName() { return "Skeleton::Entry"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Index of the first entry whose joint name is `name`, -1 when none.
    int32_t FindEntry(const Symbol& name) const;
    // The entry's parent index when it names another entry and following
    // parents from there never comes back to the entry; else -1, so that a
    // damaged file still gives a tree.
    int32_t GetValidParentIndex(int32_t entry) const;

    // Once per skeleton object: each entry's rest transform in model space,
    // its bone length and the rotation that maps homogeneous translations
    // onto the bone.
    void ComputeHomogeneousInfo();

    static const char* GetMetaTypeName() { return "Skeleton"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    // Set once the animation side has worked out the joints' homogeneous
    // translation data for this object; never stored.
    bool mbHomogeneousInfoComputed = false;
    DCArray<Entry> mEntries;
    // Identifies this skeleton to the caches of bone indices worked out for
    // it (pose values); never stored.
    ObjectSerial mSerial;
};
