#pragma once

#include "core/text/DlgObjID.h"
#include "dlg/ids/DlgObjIDType.h"
#include "dlg/resource/Dlg.h"
#include "resource/Handle.h"

class DlgNode;

// An object named together with the dialog that holds it.
struct DlgObjIDAndDlg {
    DlgObjID mID;
    Handle<Dlg> mDlg;

    static const char* GetMetaTypeName() { return "DlgObjIDAndDlg"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// A node named together with its dialog: what evaluating a dialog up to a
// node answers.
struct DlgNodeRef {
    DlgNode* mpNode = nullptr;
    Handle<Dlg> mDlg;
};
