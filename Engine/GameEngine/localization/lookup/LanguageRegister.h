#pragma once

#include "core/object/UID.h"
#include "meta/GetMetaClassDescription.h"

// The tools' counter of language line numbers (".lanreg"). The run time never
// registers, creates or loads one, and no line lookup depends on it; the
// type is only declared, with the description the tools would use.
class LanguageRegister : public UID::Generator {
public:
    static constexpr const char* kExtension = "lanreg";

    static const char* GetMetaTypeName() { return "LanguageRegister"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
