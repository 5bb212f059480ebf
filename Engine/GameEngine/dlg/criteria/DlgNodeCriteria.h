#pragma once

#include <cstdint>

#include "containers/Set.h"
#include "meta/EnumBase.h"
#include "meta/Flags.h"

class DlgNode;

// A filter of nodes by their kind's type id and class-flags word. Each of
// the two tests is in use only when it has something to test (ids in
// mClassIDs, bits in mClassFlags); the enumerations say how the tests in use
// combine and what a node passes when none is.
class DlgNodeCriteria {
public:
    // Whether matching makes a node pass or fail.
    struct EnumTestT : EnumBase {
        enum { eRequired = 1, eForbidden = 2 };
        int mVal = eRequired;

        static constexpr const char* kEnumMessageName = "EnumTestT";
        static const char* GetMetaTypeName() { return "DlgNodeCriteria::EnumTestT"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };
    // One bit or test, or all of them.
    struct EnumThresholdT : EnumBase {
        enum { eAny = 1, eAll = 2 };
        int mVal = eAny;

        static constexpr const char* kEnumMessageName = "EnumThresholdT";
        static const char* GetMetaTypeName() { return "DlgNodeCriteria::EnumThresholdT"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };
    // The result with no test in use, and the side the thresholds lean to.
    struct EnumDefaultResultT : EnumBase {
        enum { eDefaultToPass = 1, eDefaultToNotPass = 2 };
        int mVal = eDefaultToNotPass;

        static constexpr const char* kEnumMessageName = "EnumDefaultResultT";
        static const char* GetMetaTypeName() { return "DlgNodeCriteria::EnumDefaultResultT"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // Whether the node passes; a null node never does. The defaults pass no
    // node at all.
    bool Test(const DlgNode* node) const;
    // Forgets what is tested; the enumerations stay.
    void Clear();
    void AddClassID(int typeId) { mClassIDs.insert(typeId); }
    // Empties out, then adds the type id of every registered node kind whose
    // prototype passes.
    void CollectMatchingClassIDs(Set<int>& out) const;

    static const char* GetMetaTypeName() { return "DlgNodeCriteria"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    EnumTestT mTestType;
    EnumThresholdT mFlagsThreshold;
    EnumThresholdT mCriteriaThreshold;
    EnumDefaultResultT mDefaultResult;
    Flags mClassFlags;
    Set<int> mClassIDs;
};
