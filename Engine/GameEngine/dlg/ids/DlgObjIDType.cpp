/*
 * Describes a dialog object id as a single Symbol member and supplies its conversion to text,
 * which is delegated to the Symbol's own.
 */
#include "dlg/ids/DlgObjIDType.h"

#include <cstddef>

#include "meta/ToString.h"

namespace {

MetaOpResult DlgObjID_ToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    // The user data must point to the String that receives the text; without it, or without an id,
    // the operation fails and writes nothing.
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    return ToString(*static_cast<String*>(pUserData), static_cast<const DlgObjID*>(pObj)->mID) ? eMetaOp_Succeed
                                                                                               : eMetaOp_Fail;
}

} // namespace

void MetaClassDescriber<DlgObjID>::Describe(MetaClassDescription* description)
{
    static MetaMemberDescription sId;
    static MetaOperationDescription sToString;
    description->mLifecycle = MetaLifecyclePlainOrRecord<DlgObjID>();
    description->InstallSpecializedOperation(&sToString, eMetaOpToString, DlgObjID_ToString);
    description->AddMember(&sId, "mID", offsetof(DlgObjID, mID), 0, &GetMetaClassDescription<Symbol>);
}
