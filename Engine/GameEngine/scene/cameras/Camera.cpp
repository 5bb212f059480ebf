#include "scene/cameras/Camera.h"

#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"

MetaClassDescription* Camera::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycleAbstract<Camera>::kTable;
    return description;
}
