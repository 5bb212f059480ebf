/*
 * Tells callback lists that a dialog method takes a DlgObjID.
 */
#include "dlg/resource/DlgMethod.h"

template <>
MetaClassDescription* DlgMethod::GetArgumentDescription() const
{
    return ::GetMetaClassDescription<DlgObjID>();
}
