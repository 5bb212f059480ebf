/*
 * Keeps a dialog's lines by id and threads the databases made by the default constructor onto one
 * process-wide doubly linked list, which the line searches walk from the head. The destructor
 * unlinks, and mbLinked lets the public link and unlink calls be repeated without effect. Ids pack
 * project, database and line number, so an expanded range is the 4095 line numbers of one project
 * and database pair. Reading and writing go through SerializeDatabase, installed as the type's
 * serialize operation.
 */
#include "dlg/localization/LanguageDB.h"

#include <algorithm>
#include <utility>

#include "dlg/localization/LanguageStoredForm.h"
#include "filesys/FileSysContent.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaStream.h"
#include "shell/seams/LocalizationSeam.h"

// Only the last extension goes, and a name without a dot is kept whole: "Intro.dlg" with "English"
// gives "intro_english.landb". Lower-casing comes last so that it covers the language too.
String MakeLocalizedName(const String& baseName, const String& language)
{
    String name = baseName;
    const size_t dot = name.rfind('.');
    if (dot != String::npos)
        name.erase(dot);
    name += "_";
    name += language;
    name += ".";
    name += LanguageDB::kExtension;
    name.ToLower();
    return name;
}

LanguageDB::LanguageDB() : mProjectID(sCurrentProjectID)
{
    LinkAtTail();
}

// The list links, mbLinked and mActiveTagSource stay at their defaults. Copied links would let the
// copy's destructor rewire the original's neighbours, and without a tag source the copy's first
// GetActiveLocalizeInfo computes afresh.
LanguageDB::LanguageDB(const LanguageDB& other)
    : miUniqueID(other.miUniqueID), miNextUniqueID(other.miNextUniqueID), mLanguageResources(other.mLanguageResources),
      mRegistry(other.mRegistry), mActiveLocalizeInfo(other.mActiveLocalizeInfo), mProjectID(other.mProjectID),
      mFlags(other.mFlags), mExpandedIDRanges(other.mExpandedIDRanges)
{
}

LanguageDB::~LanguageDB()
{
    UnlinkFromGlobalList();
}

// Expects an unlinked database, which the callers see to: linking one twice would count it twice
// and break its neighbours' pointers.
void LanguageDB::LinkAtTail()
{
    mpPrev = spTail;
    mpNext = nullptr;
    if (spTail)
        spTail->mpNext = this;
    else
        spHead = this;
    spTail = this;
    ++sCount;
    mbLinked = true;
}

void LanguageDB::LinkAtHead()
{
    mpPrev = nullptr;
    mpNext = spHead;
    if (spHead)
        spHead->mpPrev = this;
    else
        spTail = this;
    spHead = this;
    ++sCount;
    mbLinked = true;
}

// A null neighbour means this database is an end of the list, so spHead or spTail moves instead.
// Both links are null afterwards: a loop that unlinks the database it stands on must fetch the
// next one first.
void LanguageDB::UnlinkFromGlobalList()
{
    if (!mbLinked)
        return;
    if (mpPrev)
        mpPrev->mpNext = mpNext;
    else
        spHead = mpNext;
    if (mpNext)
        mpNext->mpPrev = mpPrev;
    else
        spTail = mpPrev;
    mpPrev = mpNext = nullptr;
    --sCount;
    mbLinked = false;
}

void LanguageDB::LinkToGlobalList()
{
    if (!mbLinked)
        LinkAtTail();
}

// The pointer is to the map's own value, so it lasts no longer than that entry.
LanguageRes* LanguageDB::GetLanguageRes(uint32_t id)
{
    auto it = mLanguageResources.find(ULong32(id));
    return it == mLanguageResources.end() ? nullptr : &it->second;
}

bool LanguageDB::InExpandedRanges(uint32_t id) const
{
    if (id == 0)
        return true;
    for (const ProjectDatabaseIDPair& pair : mExpandedIDRanges) {
        const uint32_t first = MakeLineID(pair.mProjectID, uint32_t(pair.mDBID), 1);
        const uint32_t last = MakeLineID(pair.mProjectID, uint32_t(pair.mDBID), 4095);
        if (first <= id && id <= last)
            return true;
    }
    return false;
}

LocalizeInfo& LanguageDB::GetActiveLocalizeInfo()
{
    // Every subtitle and line query asks, many times a frame; the answer
    // lists the localization folders and builds their names.
    LocalizationSeam& names = LocalizationSeam::Get();
    const uint64_t generation = FileSysContent::GetGeneration();
    String language = names.GetLanguagePreference();
    ActiveTagSource& source = mActiveTagSource;
    if (source.mbValid && source.mContentGeneration == generation && source.mpNames == &names &&
        source.mLanguage == language && source.mRegistry == mRegistry)
        return mActiveLocalizeInfo;
    // SetFromActiveLocalizations may add names to mRegistry, so the registry is copied into the
    // source only afterwards; an earlier copy would differ at the next call and defeat the cache.
    // A false result leaves mbValid false, so the next call computes again.
    source.mbValid = mActiveLocalizeInfo.SetFromActiveLocalizations(mRegistry);
    source.mContentGeneration = generation;
    source.mpNames = &names;
    source.mLanguage = std::move(language);
    source.mRegistry = mRegistry;
    return mActiveLocalizeInfo;
}

void LanguageDB::Clear()
{
    // Each line's destructor lets go of its handle record, so no record is left pointing at a
    // freed line.
    mLanguageResources.clear();
    mRegistry.Clear();
    miNextUniqueID = 1;
}

void LanguageDB::ClearForRead()
{
    Clear();
    mExpandedIDRanges.Clear();
}

// Adds to the array without emptying it. Expanded, it gives one range per pair, with the same
// bounds as InExpandedRanges, and none when there are no pairs.
void LanguageDB::BuildIDRanges(DCArray<TRange<ULong32>>& ranges, bool expanded) const
{
    if (!expanded) {
        ranges.Add(TRange<ULong32>{});
        return;
    }
    for (const ProjectDatabaseIDPair& pair : mExpandedIDRanges) {
        TRange<ULong32> range;
        range.min = MakeLineID(pair.mProjectID, uint32_t(pair.mDBID), 1);
        range.max = MakeLineID(pair.mProjectID, uint32_t(pair.mDBID), 4095);
        ranges.Add(range);
    }
}

void LanguageDB::CollectIDs(Set<ULong32>& ids, bool all) const
{
    if (!all)
        return;
    for (const auto& [id, line] : mLanguageResources)
        if (id != 0)
            ids.insert(id);
}

bool LanguageDB::operator==(const LanguageDB& other) const
{
    // Sizes are compared before std::equal, which reads as many elements from the other array as
    // this one has. The active tag and the list links take no part, so a fresh copy can equal its
    // linked original.
    return miUniqueID == other.miUniqueID && miNextUniqueID == other.miNextUniqueID &&
           mLanguageResources == other.mLanguageResources && mRegistry == other.mRegistry &&
           mProjectID == other.mProjectID && mFlags.mFlags == other.mFlags.mFlags &&
           mExpandedIDRanges.GetSize() == other.mExpandedIDRanges.GetSize() &&
           std::equal(mExpandedIDRanges.begin(), mExpandedIDRanges.end(), other.mExpandedIDRanges.begin());
}

MetaOpResult LanguageDB::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                 void* pUserData)
{
    auto* db = static_cast<LanguageDB*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!db || !stream)
        return eMetaOp_Fail;
    return language_stored_form::SerializeDatabase(*stream, *db) ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaClassDescription* ProjectDatabaseIDPair::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mProjectID", MetaMemberOffset(&ProjectDatabaseIDPair::mProjectID), 0, &GetMetaClassDescription<uint32_t>},
        {"mDBID", MetaMemberOffset(&ProjectDatabaseIDPair::mDBID), 0, &GetMetaClassDescription<int32_t>},
    };
    description->mLifecycle = &MetaLifecycle<ProjectDatabaseIDPair>::kTable;
    description->AddMembers(sMembers, kRows);
    return description;
}

MetaClassDescription* LanguageDB::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaOperationDescription sSerialize;
    description->mExtension = kExtension;
    description->mLifecycle = &MetaLifecycle<LanguageDB>::kTable;
    description->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
    return description;
}
