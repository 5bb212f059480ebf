#pragma once

#include <cstdint>

#include "meta/MetaClassDescription.h"

// How a camera-facing mesh turns toward the camera (the "Camera Facing Type" key).
struct CameraFacingTypes {
    int32_t mCameraFacingType = 0;

    bool operator==(const CameraFacingTypes&) const = default;
    static const char* GetMetaTypeName() { return "CameraFacingTypes"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// A depth comparison of the device's numbering, 4 less-or-equal (the
// "Render Depth Test Function" key).
struct ZTestFunction {
    int32_t mZTestType = 4;

    bool operator==(const ZTestFunction&) const = default;
    static const char* GetMetaTypeName() { return "ZTestFunction"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
