#pragma once

#include "core/seams/Seam.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "resource/Handle.h"
#include "shell/seams/NavigationSeam.h"

namespace scene_test {

// The walk-box resource of the navigation subsystem, not built yet.
struct TestWalkBoxes {
    static const char* GetMetaTypeName() { return "WalkBoxes"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description)
    {
        description->mLifecycle = &MetaLifecycle<TestWalkBoxes>::kTable;
        return description;
    }
};

// Navigation as far as the walk boxes' descriptions go, installed for the
// object's lifetime.
class TestNavigation : public NavigationSeam {
public:
    MetaClassDescription* GetWalkBoxesHandleDescription() override
    {
        return GetMetaClassDescription<Handle<TestWalkBoxes>>();
    }

private:
    ScopedSeam<NavigationSeam> mInstall{this};
};

} // namespace scene_test
