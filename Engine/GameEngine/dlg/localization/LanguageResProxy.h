#pragma once

#include <cstdint>

#include "meta/GetMetaClassDescription.h"
#include "meta/Long32.h"

// A reference to a line of a node-graph dialog's text by its id (0: none).
// Kept here as data: the id, its description and its stored form (a bare
// 32-bit word). Resolving the line's text belongs to localization
// (docs/stand-ins.md): until then the text of every proxy is empty.
class LanguageResProxy {
public:
    LanguageResProxy() = default;
    explicit LanguageResProxy(uint32_t id) : mID(id) {}

    static MetaOpResult MetaOperation_ToString(void* pObj, MetaClassDescription* pClassDescription,
                                               MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "LanguageResProxy"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    ULong32 mID{0};
};
