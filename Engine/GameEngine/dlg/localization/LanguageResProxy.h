#pragma once

#include <cstdint>

#include "core/text/String.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/Long32.h"

// A reference to a line of a node-graph dialog's text by its id (0: none).
// Nothing is cached: every query looks the line up in the databases and
// reads it in its database's active localization. Main thread only.
class LanguageResProxy {
public:
    LanguageResProxy() = default;
    explicit LanguageResProxy(uint32_t id) : mID(id) {}

    // The shared empty text, or flags 0, when no line resolves.
    const String& GetText(bool followAlias) const;
    const String& GetPrefix(bool followAlias) const;
    const Flags& GetFlags(bool followAlias) const;

    static MetaOpResult MetaOperation_ToString(void* pObj, MetaClassDescription* pClassDescription,
                                               MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "LanguageResProxy"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    ULong32 mID{0};
};
