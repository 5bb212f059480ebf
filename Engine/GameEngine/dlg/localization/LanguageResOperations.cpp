/*
 * Turns resource requests for "lang" names into lookups in the language databases. Load and
 * ExistsResource parse the id out of the name and search by it, while the other operations start
 * from a line that was already found. Locks pass on to the dialogs whose databases hold the line,
 * and dependent loading and chore setup pass on to its animation and voice. Install hooks the
 * handlers into a class description.
 */
#include "dlg/localization/LanguageResOperations.h"

#include "animation/chores/ChoreResource.h"
#include "core/console/ConsoleBase.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/resource/Dlg.h"
#include "meta/MetaSerialize.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ResourceOperations.h"

namespace language_res_operations {
namespace {

constexpr const char* kMissing = "Warning, attempting to load non-existent language resource with id: ";

// The line, or the line its alias leads to (aliases followed); null when
// that cannot be found.
LanguageRes* LineOrAlias(LanguageRes* line)
{
    // Alias 0 means no alias, so the line itself is the answer. An alias that leads nowhere gives
    // null rather than the original line, and the callers then have nothing to do.
    if (!line || line->mIDAlias == 0)
        return line;
    return LanguageDB::FindLanguageRes(line->mIDAlias, nullptr, true);
}

MetaOpResult Load(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<LoadRequest*>(pUserData);
    if (!request)
        return eMetaOp_Fail;
    // Cleared first, because a missing line still returns eMetaOp_Succeed: the caller has to look
    // at mbLoaded, not at the result, to know whether mpObject was set.
    request->mbLoaded = false;
    const uint32_t id = IDOfResourceName(request->mName);
    LanguageDB* db = nullptr;
    // Aliases are not followed here, so the record points at the line that has this very id and
    // not at the one it borrows from.
    LanguageRes* line = LanguageDB::FindLanguageRes(id, &db, false);
    if (!line) {
        ConsolePrintf(0, nullptr, "%s%u MetaOperation_Load\n", kMissing, id);
        return eMetaOp_Succeed;
    }
    request->mpObject = line;
    request->mbLoaded = true;
    return eMetaOp_Succeed;
}

MetaOpResult ExistsResource(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ExistsRequest*>(pUserData);
    if (!request)
        return eMetaOp_Fail;
    const uint32_t id = IDOfResourceName(request->mName);
    LanguageDB* db = nullptr;
    request->mbExists = LanguageDB::FindLanguageRes(id, &db, false) != nullptr;
    if (!request->mbExists)
        ConsolePrintf(0, nullptr, "%s%u MetaOperation_ExistsResource \n", kMissing, id);
    return eMetaOp_Succeed;
}

// Every dialog whose database holds the line keeps one more (or one less)
// lock while the line is locked.
void ModifyDialogLocks(const LanguageRes* line, int32_t delta)
{
    if (!line)
        return;
    // A line locks and unlocks its dialogs each time it plays: the list's
    // storage is kept. A change made inside this one (the last unlock
    // unloading a dialog whose line unlocks in turn) takes its own.
    // Kept for the process: nothing to free after the heap has gone.
    static DCArray<LanguageDB*>& sKept = *new DCArray<LanguageDB*>;
    static bool sKeptInUse = false;
    DCArray<LanguageDB*> own;
    DCArray<LanguageDB*>& databases = sKeptInUse ? own : sKept;
    // Remembered for the end of the call, because the flag alone cannot tell a nested call from
    // the outer one.
    const bool usesKept = &databases == &sKept;
    sKeptInUse = true;
    databases.Clear();
    LanguageDB::CollectDatabasesWithID(line->mID, databases, true);
    for (int i = 0; i < databases.GetSize(); ++i) {
        LanguageDB* db = databases[i];
        Dlg* dlg = Dlg::FindByLanguageDB(db);
        if (!dlg)
            continue;
        const Handle<Dlg> handle(dlg->mName);
        // A dialog without a record or without an object is passed over and its lock count stays
        // as it was.
        if (handle.GetHandleObjectInfo() && handle.GetObject())
            handle.GetHandleObjectInfo()->ModifyLockCount(delta);
    }
    // Only the call that took the shared list gives it back. If a nested call reset the flag,
    // another nested one could clear the list while the outer loop still walks it.
    if (usesKept) {
        databases.Clear();
        sKeptInUse = false;
    }
}

MetaOpResult Lock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    ModifyDialogLocks(static_cast<LanguageRes*>(pObj), 1);
    return eMetaOp_Succeed;
}

MetaOpResult Unlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    ModifyDialogLocks(static_cast<LanguageRes*>(pObj), -1);
    return eMetaOp_Succeed;
}

MetaOpResult GetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* line = static_cast<LanguageRes*>(pObj);
    auto* length = static_cast<float*>(pUserData);
    if (!line || !length)
        return eMetaOp_Fail;
    LanguageDB* db = nullptr;
    // The line is looked up again by its own id to learn a database, whose active localization
    // picks the variant to measure. Aliases are followed, so a line with an alias reports the
    // length of the line it leads to.
    LanguageRes* found = LanguageDB::FindLanguageRes(line->mID, &db, true);
    *length = found && db ? found->GetLength(db->GetActiveLocalizeInfo()) : 0.0f;
    return eMetaOp_Succeed;
}

// A handle without a record is skipped, so callers may pass empty handles.
void LoadHandle(const HandleBase& handle)
{
    if (HandleObjectInfo* record = handle.GetHandleObjectInfo())
        record->Load(String());
}

MetaOpResult LoadDependentResources(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    const LanguageRes* line = LineOrAlias(static_cast<LanguageRes*>(pObj));
    if (!line)
        return eMetaOp_Succeed;
    LoadHandle(line->GetAnimationHandle());
    // With true, the voice handle may come back empty when no sound can be had; LoadHandle then
    // does nothing.
    LoadHandle(line->GetVoiceHandle(true));
    return eMetaOp_Succeed;
}

MetaOpResult SetupChoreResource(void* pObj, MetaClassDescription* pClassDescription,
                                MetaMemberDescription* pContextDescription, void* pUserData)
{
    // The line itself is set up first, under its own identity; only the resources below are taken
    // from the alias.
    ChoreResource::MetaOperation_SetupChoreResource(pObj, pClassDescription, pContextDescription, pUserData);
    const LanguageRes* line = LineOrAlias(static_cast<LanguageRes*>(pObj));
    if (!line)
        return eMetaOp_Succeed;
    // These are the explicit handles as stored. Files named after the id, which GetAnimationHandle
    // and GetVoiceHandle derive, are not considered here.
    for (const HandleBase* handle : {static_cast<const HandleBase*>(&line->mhAnimation), &line->mhVoiceData}) {
        void* object = handle->GetObject();
        if (!object)
            continue;
        // The object is an untyped pointer, so the handle has to supply the description that
        // matches it.
        ChoreResource::MetaOperation_SetupChoreResource(object, handle->GetTypeDescription(), pContextDescription,
                                                        pUserData);
        LoadHandle(*handle);
    }
    return eMetaOp_Succeed;
}

} // namespace

// Builds the number digit by digit up to the first dot: "1234.lang" goes through 1, 12 and 123 to
// 1234. An empty name, or one that starts with the dot, gives 0.
uint32_t IDOfResourceName(const String& name)
{
    uint64_t id = 0;
    size_t digits = 0;
    for (const char c : name) {
        if (c == '.')
            break;
        // Ten digits are enough for 4294967295, the largest id. Refusing an eleventh also keeps
        // the 64-bit sum from overflowing; leading zeros count as digits.
        if (c < '0' || c > '9' || ++digits > 10)
            return 0;
        id = id * 10 + uint64_t(c - '0');
    }
    // Ten digits can still be too large: "4294967296.lang" gets this far and gives 0 instead of
    // wrapping round.
    return id <= 0xFFFFFFFFull ? uint32_t(id) : 0;
}

void Install(MetaClassDescription* description)
{
    // One slot per operation: a further operation needs a larger array as well as its own index.
    static MetaOperationDescription sOperations[7];
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpLoad, &Load);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpExistsResource, &ExistsResource);
    description->InstallSpecializedOperation(&sOperations[2], eMetaOpLock, &Lock);
    description->InstallSpecializedOperation(&sOperations[3], eMetaOpUnlock, &Unlock);
    description->InstallSpecializedOperation(&sOperations[4], eMetaOpGetLength, &GetLength);
    description->InstallSpecializedOperation(&sOperations[5], eMetaOpLoadDependentResources, &LoadDependentResources);
    description->InstallSpecializedOperation(&sOperations[6], eMetaOpSetupChoreResource, &SetupChoreResource);
}

} // namespace language_res_operations
