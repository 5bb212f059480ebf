#pragma once

#include "core/object/UID.h"
#include "dlg/localization/LanguageResProxy.h"
#include "meta/GetMetaClassDescription.h"

// One spoken line of an exchange: its id in the line collection and the line
// of text it speaks. A new line has the id -1 and no text.
class DlgLine : public UID::Owner {
public:
    MetaClassDescription* GetMetaClassDescription() const override;

    static const char* GetMetaTypeName() { return "DlgLine"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    LanguageResProxy mLangResProxy;
};
