/*
 * A node kind that stores one int beside the shared node part; the value is 10000 until something
 * else is loaded or assigned.
 */
#pragma once

#include "dlg/kinds/DlgNodeKind.h"

// Where a dialog, or a chain, begins.
class DlgNodeStart : public DlgNodeKind<DlgNodeStart> {
public:
    static constexpr int kType = 11;
    static constexpr uint32_t kClassFlags = 0x42;
    static constexpr const char* kDisplayName = "Start";

    static const char* GetMetaTypeName() { return "DlgNodeStart"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t m_outputIndex = 10000;
};
