/*
 * Keeps the game's current language database and finds, loads and saves the lines in it. One
 * handle and one text language, both held in function statics, are shared by the whole program:
 * SetGameLanguageDatabase changes them together, while the line lookups go through the handle. A
 * database is a map from id to LanguageResource, which its serialize operation reads with checks
 * against the bytes left in the stream. Load and exists requests for a single line take the id
 * from the start of the requested name.
 */
#include "localization/classic/LanguageDatabase.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/console/ConsoleBase.h"
#include "localization/language/LanguageChoice.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ResourceOperations.h"
#include "shell/GameEngine.h"

namespace {

constexpr const char* kMissing = "Warning, attempting to load non-existent language resource with id: ";
// The smallest stored entry: key, id, four empty strings, three bools, flags.
constexpr int64_t kMinEntryBytes = 4 + 4 + 16 + 3 + 4;

Handle<LanguageDatabase>& GameDatabase()
{
    // Allocated once and not deleted, so no destructor runs at exit while other statics may still
    // use the handle.
    static auto* handle = new Handle<LanguageDatabase>();
    return *handle;
}

String& TextLanguage()
{
    static auto* language = new String("english");
    return *language;
}

// The number at the start of the text, as the standard conversion reads it.
int32_t LeadingNumber(const String& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    // from_chars accepts a minus but no plus, so the plus is stepped over first.
    if (first != last && *first == '+')
        ++first;
    int64_t value = 0;
    const auto result = std::from_chars(first, last, value);
    // Text without a number gives 0, and so does one too large for 64 bits.
    if (result.ec != std::errc())
        return 0;
    // A number that fits 64 bits but not 32 is clamped: "3000000000" becomes 2147483647, while
    // "12abc" is simply 12.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

String WithoutExtension(const String& name)
{
    // RemoveExtension edits in place, so it works on a copy.
    String base = name;
    base.RemoveExtension();
    return base;
}

LanguageDatabase* LoadedGameDatabase()
{
    const Handle<LanguageDatabase>& game = GameDatabase();
    return game.GetHandleObjectInfo() ? game.GetObject() : nullptr;
}

// Load operation for a single line. It fails only without a request; a missing database or line
// still succeeds, and the caller must look at mbLoaded. The object handed out is the entry inside
// the game's database, not a copy.
MetaOpResult LoadLine(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<LoadRequest*>(pUserData);
    if (!request)
        return eMetaOp_Fail;
    request->mbLoaded = false;
    LanguageDatabase* db = LoadedGameDatabase();
    if (!db)
        return eMetaOp_Succeed;
    const int32_t id = LeadingNumber(request->mName);
    if (LanguageResource* line = db->GetResource(id)) {
        request->mpObject = line;
        request->mbLoaded = true;
    } else {
        ConsolePrintf(0, nullptr, "%s%d LanguageResource::MetaOperation_Load \n", kMissing, int(id));
    }
    return eMetaOp_Succeed;
}

// Follows the same pattern as LoadLine: success means that the question was answered, and mbExists
// holds the answer.
MetaOpResult LineExists(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ExistsRequest*>(pUserData);
    if (!request)
        return eMetaOp_Fail;
    request->mbExists = false;
    LanguageDatabase* db = LoadedGameDatabase();
    if (!db)
        return eMetaOp_Succeed;
    const int32_t id = LeadingNumber(request->mName);
    request->mbExists = db->GetResource(id) != nullptr;
    if (!request->mbExists)
        ConsolePrintf(0, nullptr, "%s%d LanguageResource::MetaOperation_ExistsResource\n", kMissing, int(id));
    return eMetaOp_Succeed;
}

} // namespace

void InstallClassicLineLookups(MetaClassDescription* description)
{
    // Static, so the addresses handed to the description stay valid after the call.
    static MetaOperationDescription sOperations[2];
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpLoad, &LoadLine);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpExistsResource, &LineExists);
}

// The pointer leads to the entry in the map, so changes made through it are changes to the
// database. An unknown id gives null and adds nothing.
LanguageResource* LanguageDatabase::GetResource(int32_t id)
{
    auto it = mLanguageResources.find(id);
    return it == mLanguageResources.end() ? nullptr : &it->second;
}

LanguageResource* LanguageDatabase::FindByName(const String& name)
{
    if (name.empty())
        return nullptr;
    const int32_t number = LeadingNumber(name);
    // The first entry that matches in map order wins, whether by animation name, voice name or
    // number, so an earlier id match beats a later name match.
    for (auto& [id, line] : mLanguageResources) {
        if (line.mhAnimation.GetObjectName() == name || line.mhVoiceData.GetObjectName() == name)
            return &line;
        // 0 also stands for a name without a leading number, so it must not match a line whose id
        // is 0.
        if (number != 0 && number == line.mId)
            return &line;
    }
    return nullptr;
}

LanguageResource* LanguageDatabase::AddResource(int32_t)
{
    return nullptr;
}

void LanguageDatabase::DetachAllRecords()
{
    for (auto& [id, line] : mLanguageResources)
        line.DetachFromHandleObjectInfo();
}

MetaOpResult LanguageDatabase::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                       void* pUserData)
{
    auto* db = static_cast<LanguageDatabase*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!db || !stream)
        return eMetaOp_Fail;
    const String file = stream->GetFileName();
    // Reports only the first failure: once the stream is marked as failed, later calls just return
    // the failure.
    auto fault = [&](const char* what) {
        if (!stream->HasFailed())
            ConsolePrintf(0, nullptr, "Language database \"%s\" cannot be read: %s.\n", file.c_str(), what);
        stream->SetFailed();
        return eMetaOp_Fail;
    };
    // Writing puts the data in a block, whereas reading expects one only if the stream says it has
    // them. The same flag decides on EndBlock below, so the two calls stay paired.
    const bool blocks = stream->IsWriting() || stream->HasMemberBlocks();
    if (blocks) {
        if (stream->IsReading() && stream->GetBytesLeftInBlock() < 4)
            return fault("the stream ends early");
        stream->BeginBlock();
        if (stream->HasFailed())
            return eMetaOp_Fail;
    }
    uint32_t count = uint32_t(db->mLanguageResources.size());
    if (stream->IsReading() && stream->GetBytesLeftInBlock() < 4)
        return fault("the stream ends early");
    stream->Serialize(&count, 4);
    if (stream->IsWriting()) {
        for (auto& [id, line] : db->mLanguageResources) {
            int32_t key = id;
            stream->Serialize(&key, 4);
            line.Serialize(*stream);
        }
    } else {
        // A count is checked against the smallest possible size before the old lines are cleared,
        // so a bad one leaves the database as it was. With 31 bytes per entry, a count of 10 needs
        // at least 310. The 64-bit product cannot overflow for a 32-bit count.
        if (int64_t(count) * kMinEntryBytes > stream->GetBytesLeftInBlock())
            return fault("a count runs past the end of the stream");
        // From here on the old content is gone; a fault inside the loop leaves the lines read so
        // far in the map.
        db->mLanguageResources.clear();
        bool keysDiffer = false;
        for (uint32_t i = 0; i < count; ++i) {
            int32_t key = 0;
            if (stream->GetBytesLeftInBlock() < 4)
                return fault("the stream ends inside a line");
            stream->Serialize(&key, 4);
            LanguageResource line;
            if (!line.Serialize(*stream))
                return fault("the stream ends inside a line");
            // Collected over the whole loop so that the warning appears once per database, not
            // once per line. Two entries with the same line id end as one, the later replacing the
            // earlier.
            keysDiffer |= key != line.mId;
            // The line's own id wins over the key it was stored under.
            db->mLanguageResources[line.mId] = line;
        }
        if (keysDiffer)
            ConsolePrintf(0, nullptr,
                          "Warning, language database \"%s\" stores lines under keys other than their ids\n",
                          file.c_str());
    }
    if (blocks)
        stream->EndBlock();
    if (stream->HasFailed())
        return fault("the stream ends early");
    // Set only after success, when writing as well as when reading.
    db->mName = file;
    return eMetaOp_Succeed;
}

MetaClassDescription* LanguageDatabase::DescribeMetaClass(MetaClassDescription* description)
{
    // These tables are static because the description is given their addresses, which must outlast
    // this call.
    static MetaOperationDescription sSerialize;
    static MetaMemberDescription sMembers[1];
    static const MetaMemberRow kRows[1] = {
        {"mLanguageResources", MetaMemberOffset(&LanguageDatabase::mLanguageResources), 0,
         &::GetMetaClassDescription<Map<int32_t, LanguageResource>>},
    };
    description->mExtension = kExtension;
    description->mLifecycle = &MetaLifecycle<LanguageDatabase>::kTable;
    description->AddMembers(sMembers, kRows);
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
    return description;
}

Handle<LanguageDatabase> GetGameLanguageDatabase()
{
    return GameDatabase();
}

// The reference is to the shared string, which SetGameLanguageDatabase overwrites, so a caller who
// keeps it sees the language change.
const String& GetTextLanguage()
{
    return TextLanguage();
}

// The handle is cleared last because its name and its record are needed for the steps before. The
// text language is not reset here.
void ReleaseGameLanguageDatabase()
{
    Handle<LanguageDatabase>& game = GameDatabase();
    if (LanguageDatabase* db = LoadedGameDatabase()) {
        GameEngine::SetLocalizationEnabled(WithoutExtension(game.GetObjectName()), false);
        db->DetachAllRecords();
    }
    // Takes back the mark that SetGameLanguageDatabase put on the record, so that the database may
    // be purged again.
    if (HandleObjectInfo* record = game.GetHandleObjectInfo())
        record->SetNonPurgeable(false);
    game.Clear();
}

void SetGameLanguageDatabase(const String& name)
{
    const Handle<LanguageDatabase> wanted(name);
    Handle<LanguageDatabase>& game = GameDatabase();
    // Choosing the current database again changes nothing, not even the text language or the
    // folder.
    if (wanted == game)
        return;
    // The new one must load before the current one goes: a name that gives
    // no database leaves the game's text as it was.
    HandleObjectInfo* record = wanted.GetHandleObjectInfo();
    // The checks run from left to right: CheckExists is asked only if the database is neither
    // loaded nor already flagged as existing, and GetObject comes last because it must deliver the
    // object.
    if (!record || (!wanted.IsLoaded() && !record->HasFlag(HandleObjectInfo::eExists) && !record->CheckExists()) ||
        !wanted.GetObject()) {
        ConsolePrintf(0, nullptr, "Language database \"%s\" cannot be loaded; the current one stays.\n", name.c_str());
        return;
    }
    ReleaseGameLanguageDatabase();
    game = wanted;
    // Must follow the assignment, since the name is taken from the new handle; the release above
    // switched off the old name.
    GameEngine::SetLocalizationEnabled(WithoutExtension(game.GetObjectName()), true);
    const String base = WithoutExtension(name);
    String language = "english";
    // Case is ignored and the listed spelling is stored: "German" gives "german". A base name
    // outside the list, such as "japanese", leaves "english".
    for (const char* known : {"german", "french", "italian", "czech", "polish", "russian", "spanish"}) {
        if (base.IsEqualNoCase(known)) {
            language = known;
            break;
        }
    }
    TextLanguage() = language;
    game.GetHandleObjectInfo()->SetNonPurgeable(true);
    // Takes the base name, not the text language, so "japanese" is passed on as it is.
    EnableLocalizedDirectory(base);
}
