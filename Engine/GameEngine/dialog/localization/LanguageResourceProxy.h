#pragma once

#include <cstdint>

#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"

// A classic dialog element's reference to a line of the game language
// database, by id (-1: none): the id, its description and its stored form (a
// bare signed 32-bit word). Its words are asked of localization each time
// (LocalizationSeam::GetLanguageResource), so they are never stale.
class LanguageResourceProxy {
public:
    LanguageResourceProxy() = default;
    explicit LanguageResourceProxy(int32_t id) : mLangID(id) {}

    // Whether the database holds the line.
    bool Exists() const;
    // The line's words; empty when the database does not hold it.
    String GetText() const;
    String GetPrefix() const;

    // The id alone; nothing of the line is stored.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "LanguageResourceProxy"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t mLangID = -1;
};
