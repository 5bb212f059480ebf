#pragma once

#include <cstdint>

#include "core/text/String.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"
#include "resource/Handle.h"
#include "resource/HandleBase.h"
#include "resource/Ptr.h"

class Animation;
class LanguageResource;
class SoundData;

// A classic dialog element's reference to a line of the game language
// database, by id (-1: none), with a copy of the line taken when the proxy is
// read or written, or when a caller asks for a refresh. Only the id is
// stored. Lookups go through localization (LocalizationSeam and
// DialogLocalizationSeam), which sits above the dialogs.
class LanguageResourceProxy {
public:
    // The cached copy of the line.
    struct ModRes {
        String mPrefix;
        String mText;
        bool mbShared = false;
        bool mbAllowSharing = false;
        bool mbNoAnim = false;
        Flags mFlags;
        Handle<Animation> mhAnimation;
        Handle<SoundData> mhVoiceData;
    };

    LanguageResourceProxy() = default;
    explicit LanguageResourceProxy(int32_t id) : mLangID(id) {}

    // The line in the game database; null when there is no database or it
    // lacks the line. Silent.
    Ptr<LanguageResource> FindResource() const;
    // Whether the game database holds the line; silent when there is none.
    bool HasResource() const;
    bool Exists() const { return HasResource(); }
    // The line's current words, asked of the database on every call; empty
    // when it does not hold the line.
    String GetText() const;
    String GetPrefix() const;

    // The cache from `database` when it yields one, else from the game
    // database; a line the database lacks leaves it as it was.
    void Initialize(const HandleBase& database);
    void Initialize() { Initialize(HandleBase()); }
    // The cache from the game database; a line the database lacks empties it.
    void RefreshFromDB();
    // The cached words, refreshed first when asked.
    const String& GetText(bool refresh);
    const String& GetPrefix(bool refresh);
    // Always refreshed.
    bool IsShared();
    const ModRes& GetCache() const { return mCache; }

    // The id alone; reading or writing it then initializes the cache.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "LanguageResourceProxy"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int32_t mLangID = -1;

private:
    // False, with the caller's error line printed, when there is no
    // database.
    bool Fetch(const char* caller, const HandleBase& database, bool& found, ModRes& line) const;

    ModRes mCache;
};
