#pragma once

#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"

// The editing tools' property block that several resource types carry. The
// engine reads past what the tools stored and always writes it empty.
class ToolProps {
public:
    ToolProps() = default;

    static const char* GetMetaTypeName() { return "ToolProps"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);

    bool mbHasProps = false;
};

// Name of the preference key that makes the language database use its local copy only.
const String& GetToolDatabasePrefKeyName();
