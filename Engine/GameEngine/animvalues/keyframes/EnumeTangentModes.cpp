/*
 * Names the five tangent modes for reflection from one pair of tables, used both for the
 * enumeration's own description and for plain members that list the modes.
 */
#include "animvalues/keyframes/EnumeTangentModes.h"

namespace {

// Added in this order, so that the lists run from "eTangentFlat" down.
constexpr const char* kNames[5] = {"eTangentUnknown", "eTangentStepped", "eTangentKnot", "eTangentSmooth",
                                   "eTangentFlat"};
// Paired with kNames by index, so both must change in the same order.
constexpr int32_t kValues[5] = {eTangentUnknown, eTangentStepped, eTangentKnot, eTangentSmooth, eTangentFlat};

} // namespace

MetaClassDescription* EnumeTangentModes::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaEnumDescription sNames[5];
    EnumWrapperDescriber<EnumeTangentModes>::Describe(d, sNames, kNames, kValues, 5);
    return d;
}

void EnumeTangentModes::AddTangentModeNames(MetaMemberDescription* member, MetaEnumDescription (&records)[5])
{
    for (int i = 0; i < 5; ++i)
        member->AddEnumValue(&records[i], kNames[i], kValues[i]);
}
