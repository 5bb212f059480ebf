#pragma once

#include <cstdint>

#include "core/text/String.h"

class MetaClassDescription;

// The kind of a light, stored in the "Light Type" key. Types 3 and 4 cast
// shadows. Its text form is one of the eight names of the kinds below, read
// without regard to case; values 8 and 9 have names ("Ambient Point Light",
// "Ambient Directional Light") that no text reads as and no light code uses.
struct LightType {
    enum : int32_t {
        eDirectional = 0,
        ePointLight = 1,
        eLocalAmbientLight = 2,
        eDirectionalShadows = 3,
        ePointShadows = 4,
        eSpotLight = 5,
        eSpotLightMultiply = 6,
        ePointLightSimple = 7,
        eCount = 8,
        eNameCount = 10,
    };

    int32_t mLightType = eDirectional;

    LightType() = default;
    explicit LightType(int32_t type) : mLightType(type) {}
    bool operator==(const LightType&) const = default;

    // The type's name; empty for a value outside 0 to 9.
    static const char* GetName(int32_t type);
    // The type the text names, ignoring case; false (the value kept) when it
    // names none.
    bool FromString(const String& text);

    static const char* GetMetaTypeName() { return "LightType"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
