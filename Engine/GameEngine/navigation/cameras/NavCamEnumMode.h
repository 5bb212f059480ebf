#pragma once

#include "meta/EnumBase.h"

// What a navigation camera does (the key "NavCam - Mode"), as a reflected
// enumeration stored as its int: "eNone" 1 ... "eDynamicConversationCamera" 8.
// The navigation camera module takes it as its own `NavCam::EnumMode`.
struct NavCamEnumMode : EnumBase {
    enum {
        eNone = 1,
        eLookAt = 2,
        eOrbit = 3,
        eAnimation_Track = 4,
        eAnimation_Time = 5,
        eAnimation_Pos_ProceduralLookAt = 6,
        eScenePosition = 7,
        eDynamicConversationCamera = 8,
    };
    int mVal = eLookAt;

    static constexpr const char* kEnumMessageName = "EnumMode";
    static const char* GetMetaTypeName() { return "NavCam::EnumMode"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
