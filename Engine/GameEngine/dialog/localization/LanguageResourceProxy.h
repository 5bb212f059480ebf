#pragma once

#include <cstdint>

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"

// A classic dialog element's reference to a line of the game language
// database, by id (-1: none). Kept here as data: the id, its description and
// its stored form (a bare signed 32-bit word). The cached copy of the line and
// its lookups belong to localization (docs/stand-ins.md).
class LanguageResourceProxy {
public:
    LanguageResourceProxy() = default;
    explicit LanguageResourceProxy(int32_t id) : mLangID(id) {}

    // The id alone; nothing of the line is stored.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "LanguageResourceProxy"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t mLangID = -1;
};
