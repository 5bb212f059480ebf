#pragma once

#include <cstdint>
#include <vector>

#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"

class MetaStream;

// The language database of a dialog. A stand-in until localization is built
// (docs/stand-ins.md): it holds no line and is always usable. A database read
// keeps its stored bytes and writes them back unchanged; a new or cleared one
// writes the stored form of an empty database. Shared per-language databases
// ("landb") are only named: nothing loads them.
class LanguageDB {
public:
    static constexpr const char* kExtension = "landb";
    // mFlags bit: lookups skip the database.
    static constexpr uint32_t eSkipInLookups = 0x1;

    LanguageDB();

    // Forgets the lines: an empty database with the next line number 1.
    void Clear();
    bool HasStoredForm() const { return !mStored.empty(); }

    // Serialize (20): the kept bytes, or the empty database's form. A read
    // outside a size block can take only an empty database: one that holds
    // lines fails the stream with one line naming the file.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "LanguageDB"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t miUniqueID = -1;
    int32_t miNextUniqueID = 1;
    Flags mFlags;
    uint32_t mProjectID = 0;

private:
    void WriteEmptyForm(MetaStream& stream);
    bool ReadEmptyForm(MetaStream& stream);

    std::vector<uint8_t> mStored;
};
