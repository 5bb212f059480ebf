// The line search across every language database.
#include <algorithm>
#include <array>

#include "core/console/ConsoleBase.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/localization/LanguageLineID.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/resource/Dlg.h"
#include "dlg/seams/DlgLocalizationSeam.h"

namespace {

// Only the list passes ask this: FindThroughLookupMap does not, so a flagged database can still
// answer for its own dialog.
bool Searchable(const LanguageDB* db)
{
    return !db->mFlags.Test(LanguageDB::eSkipInLookups);
}

// The lookup map's dialog, when it is loaded or loads now and its database
// holds the line; the list order is left alone.
LanguageRes* FindThroughLookupMap(uint32_t id, LanguageDB** outDB)
{
    const Handle<Dlg> handle = DlgLocalizationSeam::Get().FindDlgOfLine(id);
    Dlg* dlg = handle.GetObject();
    LanguageDB* db = dlg ? dlg->GetLangDB() : nullptr;
    LanguageRes* line = db ? db->GetLanguageRes(id) : nullptr;
    // Written on a hit only; after a miss the list search that follows sets it, to null if need
    // be.
    if (line && outDB)
        *outDB = db;
    return line;
}

// Without a manager the answer is false, and an alias is followed one step only.
bool EndlessAliasChains()
{
    const DlgManager* manager = DlgManager::Get();
    return manager && (manager->mBehaviorFlags & 1) != 0;
}

// throughMap tells FindLanguageRes that the line came from the map's dialog, whose alias it then
// leaves unfollowed.
LanguageRes* FindOne(uint32_t id, LanguageDB** outDB, bool& throughMap)
{
    throughMap = false;
    if (LanguageRes* line = FindThroughLookupMap(id, outDB)) {
        throughMap = true;
        return line;
    }
    return LanguageDB::FindInListForSearch(id, outDB);
}

} // namespace

LanguageRes* LanguageDB::FindInListForSearch(uint32_t id, LanguageDB** outDB)
{
    return FindInList(id, outDB);
}

LanguageRes* LanguageDB::FindInList(uint32_t id, LanguageDB** outDB)
{
    const LineIDFields fields = SplitLineID(id);
    LanguageDB* found = nullptr;
    LanguageRes* line = nullptr;
    for (LanguageDB* db = spHead; db; db = db->mpNext) {
        if (Searchable(db) && db->miUniqueID == int32_t(fields.mDatabase) && db->mProjectID == fields.mProject) {
            line = db->GetLanguageRes(id);
            found = db;
            break;
        }
    }
    if (!line) {
        for (LanguageDB* db = spHead; db; db = db->mpNext) {
            if (Searchable(db) && db->InExpandedRanges(id)) {
                line = db->GetLanguageRes(id);
                found = db;
                break;
            }
        }
    }
    if (!line) {
        for (LanguageDB* db = spHead; db && !line; db = db->mpNext) {
            if (Searchable(db)) {
                line = db->GetLanguageRes(id);
                found = db;
            }
        }
    }
    if (!line) {
        // After a failed pass found may still name a database without the line, so a miss reports
        // null instead.
        if (outDB)
            *outDB = nullptr;
        return nullptr;
    }
    if (outDB) {
        *outDB = found;
        // The move waits until the loops are done, since unlinking clears mpNext. A caller that
        // passes no outDB leaves the order as it was.
        if (found != spHead) {
            found->UnlinkFromGlobalList();
            found->LinkAtHead();
        }
    }
    return line;
}

LanguageRes* LanguageDB::FindLanguageRes(uint32_t id, LanguageDB** outDB, bool followAlias)
{
    bool throughMap = false;
    LanguageRes* line = FindOne(id, outDB, throughMap);
    if (!followAlias || !line || throughMap || line->mIDAlias == 0)
        return line;
    const bool chain = EndlessAliasChains();
    // A chain is followed only while its ids are new: a loop ends at the last
    // line found.
    constexpr int kInlineVisits = 32;
    // The first 32 ids go into a fixed array; only longer chains use moreVisited.
    std::array<uint32_t, kInlineVisits> inlineVisited{};
    DCArray<uint32_t> moreVisited;
    int visits = 0;
    auto visited = [&](uint32_t next) {
        for (int i = 0; i < std::min(visits, kInlineVisits); ++i)
            if (inlineVisited[size_t(i)] == next)
                return true;
        for (uint32_t seen : moreVisited)
            if (seen == next)
                return true;
        return false;
    };
    auto visit = [&](uint32_t next) {
        if (visits < kInlineVisits)
            inlineVisited[size_t(visits)] = next;
        else
            moreVisited.Add(next);
        ++visits;
    };
    // The starting id counts as visited, so a chain that leads back to it, or a line that is its
    // own alias, ends too.
    visit(id);
    while (line && !throughMap && line->mIDAlias != 0) {
        const uint32_t next = line->mIDAlias;
        if (chain && visited(next)) {
            ConsolePrintf(0, nullptr, "Warning, language resource alias chain loops at id %u\n", next);
            return line;
        }
        visit(next);
        if (outDB)
            *outDB = nullptr;
        LanguageRes* aliased = FindOne(next, outDB, throughMap);
        if (!chain || !aliased)
            return aliased;
        line = aliased;
    }
    return line;
}

// Adds to the array without emptying it, in list order, and moves no database.
void LanguageDB::CollectDatabasesWithID(uint32_t id, DCArray<LanguageDB*>& out, bool skipFlagged)
{
    for (LanguageDB* db = spHead; db; db = db->mpNext) {
        if (skipFlagged && !Searchable(db))
            continue;
        if (db->GetLanguageRes(id))
            out.Add(db);
    }
}
