#pragma once

#include "core/math/BoundingBox.h"
#include "core/math/Sphere.h"
#include "core/text/Symbol.h"

class LightGroup;
class MetaClassDescription;

// A mesh object's binding to one light group of its scene, with the bounds
// and flags of the diffuse textures lit by it. Stands in for the light
// group instance of the light selection until that exists. The group is the
// scene's; a copy keeps pointing at it (the group keeps no list of bindings).
struct MeshLightGroupBinding {
    Symbol mGroupName{"default"};
    LightGroup* mpGroup = nullptr;
    Sphere mBounds;
    BoundingBox mBox{Vector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f),
                     Vector3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f)};
    bool mbHasLightmap = false;
    bool mbHasNonLightmap = false;
    bool mbThirdFlag = false;
    bool mbLightsChanged = false;

    void SetGroup(LightGroup* group) { mpGroup = group; }
    void LeaveGroup() { mpGroup = nullptr; }

    static const char* GetMetaTypeName() { return "MeshLightGroupBinding"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
