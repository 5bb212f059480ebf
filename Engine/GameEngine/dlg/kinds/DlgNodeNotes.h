/*
 * A node kind that carries one string beside the shared node part; the base template turns its
 * constants into the type, flags and class info.
 */
#pragma once

#include "core/text/String.h"
#include "dlg/kinds/DlgNodeKind.h"

// An author's remark in the graph; nothing plays it.
class DlgNodeNotes : public DlgNodeKind<DlgNodeNotes> {
public:
    static constexpr int kType = 14;
    static constexpr uint32_t kClassFlags = 0x48;
    static constexpr const char* kDisplayName = "Notes";

    static const char* GetMetaTypeName() { return "DlgNodeNotes"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mNoteText;
};
