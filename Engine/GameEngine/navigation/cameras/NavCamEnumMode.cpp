/*
 * Ties the names of the navigation camera modes to their numbers for reflection, by handing two
 * parallel tables to the shared enum describer.
 */
#include "navigation/cameras/NavCamEnumMode.h"

namespace {

// Sizes both tables. An extra entry fails to compile, but a missing one would leave a null name or
// a zero value.
constexpr int kCount = 8;
constexpr const char* kNames[kCount] = {"eNone",           "eLookAt",
                                        "eOrbit",          "eAnimation_Track",
                                        "eAnimation_Time", "eAnimation_Pos_ProceduralLookAt",
                                        "eScenePosition",  "eDynamicConversationCamera"};
// Entry i belongs to kNames[i]. The numbers start at 1, so an index is not a mode: index 1 is
// eLookAt, whose value is 2.
constexpr int32_t kValues[kCount] = {NavCamEnumMode::eNone,           NavCamEnumMode::eLookAt,
                                     NavCamEnumMode::eOrbit,          NavCamEnumMode::eAnimation_Track,
                                     NavCamEnumMode::eAnimation_Time, NavCamEnumMode::eAnimation_Pos_ProceduralLookAt,
                                     NavCamEnumMode::eScenePosition,  NavCamEnumMode::eDynamicConversationCamera};

} // namespace

MetaClassDescription* NavCamEnumMode::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaEnumDescription sNames[kCount];
    EnumWrapperDescriber<NavCamEnumMode>::Describe(d, sNames, kNames, kValues, kCount);
    return d;
}
