#pragma once

#include "core/text/DlgObjID.h"
#include "dlg/resource/Dlg.h"
#include "propertyset/CountedMethod1.h"

// A dialog's own member as a walk's callback (Dlg::WalkChain,
// Dlg::VisitSubtree): called with each visited id. Equal to another when it
// names the same member of the same dialog.
using DlgMethod = Method1<Dlg, DlgObjID, Ptr<Dlg>>;

// The id's description, so a list's caller sees what it is handed.
template <>
MetaClassDescription* DlgMethod::GetArgumentDescription() const;
