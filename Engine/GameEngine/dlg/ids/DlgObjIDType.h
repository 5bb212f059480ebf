#pragma once

#include "core/text/DlgObjID.h"
#include "meta/GetMetaClassDescription.h"

// The description of DlgObjID: the one member "mID", so a stored id is
// exactly a stored Symbol. Its text is that of the Symbol.
VELMORA_META_DESCRIBED_ELSEWHERE(DlgObjID, "DlgObjID");
