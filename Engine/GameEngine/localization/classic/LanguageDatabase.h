#pragma once

#include <cstdint>

#include "containers/Map.h"
#include "core/text/String.h"
#include "localization/classic/LanguageResource.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"
#include "resource/Handle.h"

// The text database of the classic dialogs ("langdb"): lines by id. One of
// them at a time is the game's, through which "langres" resources, the
// classic line proxies and the language script functions find their lines.
// Main thread only.
class LanguageDatabase {
public:
    static constexpr const char* kExtension = "langdb";

    LanguageDatabase() = default;
    LanguageDatabase(const LanguageDatabase& other) : mName(other.mName), mLanguageResources(other.mLanguageResources)
    {
    }
    LanguageDatabase& operator=(const LanguageDatabase&) = delete;

    const String& GetName() const { return mName; }
    // The line stored under the id (inside the map), or null.
    LanguageResource* GetResource(int32_t id);
    // The first line by id whose explicit animation's name, explicit voice's
    // name, or leading number (not 0) is the name; the empty name matches
    // no line.
    LanguageResource* FindByName(const String& name);
    // Classic databases take no lines at run time: always null.
    LanguageResource* AddResource(int32_t id);
    // Every "langres" record that points at a line here lets go of it.
    void DetachAllRecords();

    // The count, then each key and line. A line stored under another key
    // than its id goes under its id, with one line per file.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "LanguageDatabase"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    Map<int32_t, LanguageResource> mLanguageResources;
};

// The game language database (possibly empty).
Handle<LanguageDatabase> GetGameLanguageDatabase();
// Makes the named database the game's. It is loaded first: when it cannot
// be, the current database, text language and folder stay, and one line
// names it. Else the current one is released, the new one's localization
// enabled, the text language chosen and its "Localized\" folder enabled.
void SetGameLanguageDatabase(const String& name);
// Lets go of the game database: its localization off, its record
// purgeable, and no "langres" record left pointing into it.
void ReleaseGameLanguageDatabase();
// The language the game's text follows (the C run time's locale is never
// changed): "english" until a database is chosen.
const String& GetTextLanguage();
