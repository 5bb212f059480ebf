#pragma once

#include "animvalues/keyframes/TangentMode.h"
#include "meta/EnumBase.h"

// One tangent mode as a reflected enumeration: stored as its int, converted to
// and from the names "eTangentUnknown" ... "eTangentFlat". Property sets hold
// it (the acting "Blending" key).
struct EnumeTangentModes : EnumBase {
    int mVal = eTangentUnknown;

    static constexpr const char* kEnumMessageName = "EnumeTangentModes";
    static const char* GetMetaTypeName() { return "EnumeTangentModes"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    // The named values of a tangent-mode member, for every description that
    // lists them (records[i] gets the i-th of the five modes).
    static void AddTangentModeNames(MetaMemberDescription* member, MetaEnumDescription (&records)[5]);
};
