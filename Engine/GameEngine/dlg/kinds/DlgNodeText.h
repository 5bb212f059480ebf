#pragma once

#include "dlg/kinds/DlgNodeKind.h"
#include "dlg/localization/LanguageResProxy.h"

// Shows a line of text.
class DlgNodeText : public DlgNodeKind<DlgNodeText> {
public:
    static constexpr int kType = 12;
    static constexpr uint32_t kClassFlags = 0x54;
    static constexpr const char* kDisplayName = "Text";

    // Its one text reference, named or not: always 1.
    int CollectLanguageResources(Set<Ptr<LanguageResProxy>>& out) override;

    static const char* GetMetaTypeName() { return "DlgNodeText"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    LanguageResProxy mLangResProxy;
};
