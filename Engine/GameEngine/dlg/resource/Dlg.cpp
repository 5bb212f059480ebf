#include "dlg/resource/Dlg.h"

MetaClassDescription* Dlg::DescribeMetaClass(MetaClassDescription* description)
{
    description->mExtension = "dlog";
    description->mLifecycle = &MetaLifecycleOwned<Dlg>::kTable;
    return description;
}
