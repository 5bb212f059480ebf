/*
 * A node kind that adds one embedded rule to the shared node part and answers its type, flags and
 * name from three constants.
 */
#pragma once

#include "dlg/kinds/DlgNodeKind.h"
#include "dlg/rules/Rule.h"

// Runs a rule over game state when reached.
class DlgNodeLogic : public DlgNodeKind<DlgNodeLogic> {
public:
    static constexpr int kType = 8;
    static constexpr uint32_t kClassFlags = 0x01;
    static constexpr const char* kDisplayName = "Logic";

    static const char* GetMetaTypeName() { return "DlgNodeLogic"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Rule mRule;
};
