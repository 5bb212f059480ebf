/*
 * Converts a light's kind between its number and its text, and describes the type to the meta
 * system. One name table, indexed by the number, serves both directions: GetName reads all ten
 * entries, FromString only the first eight. DescribeMetaClass installs two adapters that unpack
 * the meta system's untyped pointers and call those methods.
 */
#include "scene/lights/LightType.h"

#include <strings.h>

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"

namespace {

// The last two name kinds no light code handles; the text never reads as them.
const char* const kNames[LightType::eNameCount] = {
    "Directional",           "Point Light",
    "Local Ambient Light",   "Directional casting shadows",
    "Point casting shadows", "Spot Light",
    "Spot Light Multiply",   "Point Light Simple",
    "Ambient Point Light",   "Ambient Directional Light",
};

MetaOpResult LightTypeFromString(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    if (!object || !userData)
        return eMetaOp_Fail;
    return static_cast<LightType*>(object)->FromString(*static_cast<const String*>(userData)) ? eMetaOp_Succeed
                                                                                              : eMetaOp_Fail;
}

// Here userData is the String to overwrite; a type outside 0 to 9 leaves it empty.
MetaOpResult LightTypeToString(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    if (object && userData)
        *static_cast<String*>(userData) = LightType::GetName(static_cast<const LightType*>(object)->mLightType);
    return eMetaOp_Succeed;
}

} // namespace

const char* LightType::GetName(int32_t type)
{
    return type >= 0 && type < eNameCount ? kNames[type] : "";
}

bool LightType::FromString(const String& text)
{
    // Stops at eCount, not eNameCount: "spot light" matches at 5, while "Ambient Point Light" sits
    // at 8 and is not reached.
    for (int32_t type = 0; type < eCount; ++type) {
        if (strcasecmp(text.c_str(), kNames[type]) == 0) {
            mLightType = type;
            return true;
        }
    }
    return false;
}

MetaClassDescription* LightType::DescribeMetaClass(MetaClassDescription* description)
{
    // Static because their addresses are handed to the description, which outlives this call.
    static MetaOperationDescription sFromString, sToString;
    static MetaMemberDescription sType;
    description->mLifecycle = &MetaLifecycle<LightType>::kTable;
    description->InstallSpecializedOperation(&sFromString, eMetaOpFromString, &LightTypeFromString);
    description->InstallSpecializedOperation(&sToString, eMetaOpToString, &LightTypeToString);
    description->AddMember(&sType, "mLightType", MetaMemberOffset(&LightType::mLightType), 0,
                           &GetMetaClassDescription<int>);
    return description;
}
