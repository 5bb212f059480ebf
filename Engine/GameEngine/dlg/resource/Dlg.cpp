/*
 * Owns a dialog's nodes and folders, reads and writes them, and carries operations over the loaded
 * dialogs. The constructor appends each dialog to a global list, which the static searches walk in
 * construction order, and the destructor unlinks it. Nodes and folders are not described as
 * members, so the serialize, collect and object state operations run the generic pass over the
 * members and then go through both arrays themselves. A read has a fixed order: clear, members,
 * folders, nodes, then the parent table and the shared language database, whose use depends on the
 * flags just read.
 */
#include "dlg/resource/Dlg.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "core/console/ConsoleBase.h"
#include "dlg/graph/DlgNode.h"
#include "dlg/ids/DlgDescribe.h"
#include "dlg/ids/DlgTypedValue.h"
#include "dlg/resource/DlgFolder.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "resource/HandleLock.h"
#include "resource/ObjCacheMgr.h"
#include "shell/seams/LocalizationSeam.h"

Dlg* Dlg::sHead = nullptr;
Dlg* Dlg::sTail = nullptr;
int Dlg::sCount = 0;

namespace {

MetaOpResult SerializeAs(void* object, MetaClassDescription* type, MetaStream* stream)
{
    return PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &::MetaOperation_Serialize, stream);
}

// The node array as its stored form sees it: a read node joins the tables.
class NodeList final : public DlgTypedList {
public:
    explicit NodeList(Dlg& dlg) : mDlg(dlg) {}
    int GetCount() override { return mDlg.GetNumNodes(); }
    DlgObjIDOwner* GetObject(int index) override { return mDlg.GetNodeAt(index).get(); }
    // Drops the nodes only. The folders are read before the nodes, so a full clear here would lose
    // them.
    void Clear() override { mDlg.DeleteNodes(); }
    // The pointer must be to the DlgNode part of the object, matching GetBase, because a cast from
    // void* cannot adjust the address. The dialog owns the node from here on.
    void Append(void* basePart) override { mDlg.AddNode(static_cast<DlgNode*>(basePart)); }
    MetaClassDescription* GetBase() override { return ::GetMetaClassDescription<DlgNode>(); }

private:
    Dlg& mDlg;
};

// The smallest stored folder: its id and its empty child set's count.
constexpr int64_t kMinFolderBytes = 12;

// The stored form is a 32-bit count followed by that many folders. A failed read leaves the
// folders already added in the dialog; the caller clears them.
bool SerializeFolders(Dlg& dlg, MetaStream& stream)
{
    MetaClassDescription* type = ::GetMetaClassDescription<DlgFolder>();
    uint32_t count = uint32_t(dlg.GetNumFolders());
    if (stream.IsWriting()) {
        stream.WriteData(&count, sizeof(count));
        for (int i = 0; i < dlg.GetNumFolders(); ++i)
            SerializeAs(dlg.GetFolderAt(i).get(), type, &stream);
        return true;
    }
    stream.ReadData(&count, sizeof(count));
    String problem;
    // The failure test comes first, since count still holds the old number of folders when the
    // read did not fill it. The size test then rejects an absurd count before anything is
    // allocated: 1000 folders need at least 12000 bytes left in the block. The product is taken in
    // 64 bits because a large 32-bit count times 12 would wrap.
    if (stream.HasFailed())
        problem = "the stream ends before the folder count";
    else if (int64_t(count) * kMinFolderBytes > stream.GetBytesLeftInBlock())
        problem = String::Format("%u folders do not fit in the stream", count);
    for (uint32_t i = 0; problem.empty() && i < count; ++i) {
        auto* folder = new DlgFolder;
        if (SerializeAs(folder, type, &stream) == eMetaOp_Fail || stream.HasFailed()) {
            // Not yet added to the dialog, so nothing else would delete it.
            delete folder;
            problem = String::Format("folder %u cannot be read", i);
        } else {
            dlg.AddFolder(folder);
        }
    }
    if (problem.empty())
        return true;
    // Marks the stream too, so that whoever reads on from it sees the failure and not just the
    // returned false.
    stream.SetFailed();
    ConsolePrintf(0, nullptr, "Dialog \"%s\" cannot be read: %s.\n", stream.GetFileName().c_str(), problem.c_str());
    return false;
}

String Lower(String text)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

Dlg::Dlg()
{
    if (mbListed)
        return;
    // Appends at the tail. In an empty list sTail is null, so the new dialog becomes the head as
    // well.
    mpPrev = sTail;
    (sTail ? sTail->mpNext : sHead) = this;
    sTail = this;
    mbListed = true;
    ++sCount;
}

Dlg::~Dlg()
{
    DeleteGraph();
    // Each neighbour takes over the link, or the list end does where there is no neighbour;
    // removing the only dialog leaves head and tail null.
    if (mbListed) {
        (mpPrev ? mpPrev->mpNext : sHead) = mpNext;
        (mpNext ? mpNext->mpPrev : sTail) = mpPrev;
        --sCount;
    }
}

MetaClassDescription* Dlg::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<Dlg>();
}

void Dlg::DeleteGraph()
{
    mParents.clear();
    mByName.clear();
    DeleteNodes();
    for (Ptr<DlgFolder>& folder : mFolders)
        delete folder.get();
    mFolders.Clear();
}

void Dlg::DeleteNodes()
{
    // The tables point at the nodes, so they are emptied before the nodes are deleted and no
    // lookup can return a dead one.
    mByName.clear();
    mByID.clear();
    for (Ptr<DlgNode>& node : mNodes)
        DeleteDlgObject(node.get());
    mNodes.Clear();
}

void Dlg::Clear(bool clearLanguageDB)
{
    DeleteGraph();
    // GetLangDB picks the database: the shared one when the flag is set and it can be had, else
    // the embedded one.
    if (clearLanguageDB)
        GetLangDB()->Clear();
}

Ptr<DlgNode> Dlg::GetNodeAt(int index) const
{
    // An index out of range gives an empty pointer, so callers may probe without checking the
    // count.
    return index >= 0 && index < mNodes.GetSize() ? mNodes[index] : Ptr<DlgNode>();
}

Ptr<DlgFolder> Dlg::GetFolderAt(int index) const
{
    return index >= 0 && index < mFolders.GetSize() ? mFolders[index] : Ptr<DlgFolder>();
}

void Dlg::AddNode(DlgNode* node)
{
    if (!node)
        return;
    // The array and the lookup tables must change together: a node only in the array would not be
    // found by its id.
    mNodes.Add(Ptr<DlgNode>(node));
    AddNodeToLookups(node);
}

void Dlg::AddFolder(DlgFolder* folder)
{
    if (folder)
        mFolders.Add(Ptr<DlgFolder>(folder));
}

LanguageDB* Dlg::GetLangDB()
{
    // Falls through to the embedded database when the flag is off, the handle names nothing or the
    // shared database does not load, so the result is never null.
    if (mFlags.Test(eSharedLanguageDB) && mhSharedLangDB.GetHandleObjectInfo())
        if (LanguageDB* shared = mhSharedLangDB.GetObject())
            return shared;
    return &mLangDB;
}

bool Dlg::IsLanguageDBUsable()
{
    return !GetLangDB()->mFlags.Test(LanguageDB::eSkipInLookups);
}

void Dlg::RefreshSharedLanguageDB(const String& language)
{
    if (!mFlags.Test(eSharedLanguageDB))
        return;
    // The name is built from mName, so the dialog must have its name before this runs.
    const String name = MakeLocalizedName(mName, language);
    // The handle already names this database, so neither a new handle nor a load is needed.
    if (Lower(mhSharedLangDB.GetObjectName()) == name)
        return;
    mhSharedLangDB = Handle<LanguageDB>(name);
    // Loaded now, so that the line search (which walks the loaded databases)
    // finds its lines; without a language there is no file to name.
    if (!language.empty())
        mhSharedLangDB.GetObject();
}

void Dlg::RefreshAllSharedLanguageDBs(const String& language)
{
    for (Dlg* dlg = sHead; dlg; dlg = dlg->mpNext)
        dlg->RefreshSharedLanguageDB(language);
}

Dlg* Dlg::FindByLanguageDB(LanguageDB* db)
{
    // Compares with the database each dialog uses now, so the embedded database of a dialog
    // working from a shared one is not matched. If several dialogs share one, the first in the
    // list wins.
    for (Dlg* dlg = sHead; dlg; dlg = dlg->mpNext)
        if (dlg->GetLangDB() == db)
            return dlg;
    return nullptr;
}

Handle<Dlg> Dlg::FindDlgByID(const DlgObjID& id)
{
    // When two dialogs carry the same id, the one constructed first wins, unless its language
    // database is skipped in lookups; then the search goes on. The handle is made from the name,
    // so mName must be the resource's name.
    for (Dlg* dlg = sHead; dlg; dlg = dlg->mpNext)
        if (dlg->GetID() == id && dlg->IsLanguageDBUsable())
            return Handle<Dlg>(dlg->mName);
    return Handle<Dlg>();
}

void Dlg::ForEachNodeAndChild(const std::function<void(DlgNode*, DlgChild*)>& visit)
{
    for (Ptr<DlgNode>& node : mNodes) {
        visit(node.get(), nullptr);
        // A fresh set for each node, so children do not pile up from one node to the next. It is
        // filled after the node's own visit.
        Set<Ptr<DlgChild>> children;
        node->CollectChildren(children);
        for (const Ptr<DlgChild>& child : children)
            visit(nullptr, child.get());
    }
    for (Ptr<DlgFolder>& folder : mFolders)
        for (const Ptr<DlgChild>& child : folder->mChildren)
            visit(nullptr, child.get());
}

void Dlg::RelinkAllProps()
{
    ForEachNodeAndChild([](DlgNode* node, DlgChild* child) {
        if (node)
            node->RelinkAllParents();
        else
            child->RelinkAllParents();
    });
}

void Dlg::RelinkAllLoadedDialogs()
{
    ObjCacheMgr* cache = ObjCacheMgr::GetGlobal();
    if (!cache)
        return;
    Set<String> names;
    cache->GetObjectNames(names, "*.dlog");
    // The names were gathered beforehand, and relinking one dialog can load or unload others, so
    // each record is looked up anew and may be gone by its turn.
    for (const String& name : names) {
        HandleObjectInfo* record = cache->FindObject(name);
        if (!record || record->mpObjectDescription != ::GetMetaClassDescription<Dlg>() ||
            !record->HasFlag(HandleObjectInfo::eLoaded) || record->HasFlag(HandleObjectInfo::eLoading))
            continue;
        // Held resident: relinking loads parent sets, and a load may make
        // room by unloading what nothing locks.
        const HandleLock<Dlg> held(record);
        if (Dlg* dlg = static_cast<Dlg*>(record->mpObject))
            dlg->RelinkAllProps();
    }
}

void Dlg::ClearRuntimeState(PropertySet* runtimeProps)
{
    if (!runtimeProps)
        return;
    ForEachNodeAndChild([runtimeProps](DlgNode* node, DlgChild* child) {
        if (node)
            node->ClearRuntimeState(runtimeProps);
        else
            child->ClearRuntimeState(runtimeProps);
    });
}

MetaOpResult Dlg::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                          MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* dlg = static_cast<Dlg*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!dlg || !stream)
        return eMetaOp_Fail;
    // Emptied first, so reading into a used object replaces its graph instead of adding to it.
    if (stream->IsReading())
        dlg->Clear(true);
    // The generic operation covers the described members, mFlags among them. The stream is asked
    // as well, since a failure may show only there.
    const bool members =
        ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, stream) != eMetaOp_Fail &&
        !stream->HasFailed();
    if (stream->IsWriting()) {
        SerializeFolders(*dlg, *stream);
        NodeList nodes(*dlg);
        SerializeTypedList(stream, nodes, "The nodes of a dialog");
        return members ? eMetaOp_Succeed : eMetaOp_Fail;
    }
    // Nothing after a broken member can be trusted, and no half-read graph
    // is kept.
    bool read = members;
    if (!members)
        ConsolePrintf(0, nullptr, "Dialog \"%s\" cannot be read: its members are cut or broken.\n",
                      stream->GetFileName().c_str());
    if (read)
        read = SerializeFolders(*dlg, *stream);
    if (read) {
        // The list adapter hands each node read to AddNode, so the id and name tables fill as the
        // nodes arrive.
        NodeList nodes(*dlg);
        read = SerializeTypedList(stream, nodes, "The nodes of a dialog") != eMetaOp_Fail;
    }
    // Only the current language's own database is searched for a dialog
    // with shared lines; the embedded one is listed exactly when they are
    // not shared, whatever an earlier read into this object decided.
    if (dlg->mFlags.Test(eSharedLanguageDB))
        dlg->mLangDB.UnlinkFromGlobalList();
    else
        dlg->mLangDB.LinkToGlobalList();
    if (!read) {
        // Removes whatever folders and nodes were read before the failure but leaves the language
        // database's lines alone.
        dlg->Clear(false);
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    // Waits for the whole graph, since the clear at the start of the read emptied this table and
    // adding nodes or folders here does not fill it directly.
    dlg->RebuildParentTable();
    if (dlg->mFlags.Test(eSharedLanguageDB))
        dlg->RefreshSharedLanguageDB(LocalizationSeam::Get().GetLanguagePreference());
    return eMetaOp_Succeed;
}

MetaOpResult Dlg::MetaOperation_CollectTyped(void* pObj, MetaClassDescription* pClassDescription,
                                             MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* dlg = static_cast<Dlg*>(pObj);
    if (!dlg)
        return eMetaOp_Fail;
    ::MetaOperation_CollectTyped(pObj, pClassDescription, pContextDescription, pUserData);
    // The generic pass cannot reach nodes or folders, which are not in the member table. Each node
    // is passed with its own class and object address, so members of derived kinds are collected
    // too.
    for (Ptr<DlgNode>& node : dlg->mNodes)
        PerformMetaOperation(node->GetObjectAddress(), node->GetMetaClassDescription(), nullptr, eMetaOpCollectTyped,
                             &::MetaOperation_CollectTyped, pUserData);
    for (Ptr<DlgFolder>& folder : dlg->mFolders)
        PerformMetaOperation(folder.get(), ::GetMetaClassDescription<DlgFolder>(), nullptr, eMetaOpCollectTyped,
                             &::MetaOperation_CollectTyped, pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult Dlg::MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                              void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    // This name goes into the handles FindDlgByID returns and into the name of the shared language
    // database.
    static_cast<Dlg*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

MetaOpResult Dlg::MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                            MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* dlg = static_cast<Dlg*>(pObj);
    if (!dlg)
        return eMetaOp_Fail;
    // Below, each call stands to the left of "&& ok". The other way round, one failure would
    // short-circuit the rest: if the first folder failed, no later folder or node would be
    // visited.
    bool ok = ::MetaOperation_ObjectState(pObj, pClassDescription, pContextDescription, pUserData) != eMetaOp_Fail;
    // Every folder and node is visited, whatever came before.
    for (Ptr<DlgFolder>& folder : dlg->mFolders)
        ok = PerformMetaOperation(folder.get(), ::GetMetaClassDescription<DlgFolder>(), nullptr, eMetaOpObjectState,
                                  &::MetaOperation_ObjectState, pUserData) != eMetaOp_Fail &&
             ok;
    for (Ptr<DlgNode>& node : dlg->mNodes)
        ok = ::MetaOperation_ObjectState(node->GetObjectAddress(), node->GetMetaClassDescription(), nullptr,
                                         pUserData) != eMetaOp_Fail &&
             ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaClassDescription* Dlg::DescribeMetaClass(MetaClassDescription* description)
{
    // The node and folder arrays are left out on purpose of the layout: they follow the members in
    // the stream and are handled by the specialized operations installed below. An array added to
    // the class needs the same care or a row here.
    const MetaMemberRow members[] = {
        {"Baseclass_DlgObjIDOwner", DlgBaseOffset<Dlg, DlgObjIDOwner>(), eMetaMember_BaseClass | 0x20,
         &::GetMetaClassDescription<DlgObjIDOwner>},
        {"Baseclass_TaskOwner", DlgBaseOffset<Dlg, TaskOwner>(), eMetaMember_BaseClass,
         &::GetMetaClassDescription<TaskOwner>},
        {"mName", MetaMemberOffset(&Dlg::mName), 0x20, &::GetMetaClassDescription<String>},
        {"mVersion", MetaMemberOffset(&Dlg::mVersion), 0x20, &::GetMetaClassDescription<int>},
        {"mDefFolderID", MetaMemberOffset(&Dlg::mDefFolderID), 0x20, &::GetMetaClassDescription<DlgObjID>},
        {"mLangDB", MetaMemberOffset(&Dlg::mLangDB), 0x20, &::GetMetaClassDescription<LanguageDB>},
        {"mProjectID", MetaMemberOffset(&Dlg::mProjectID), 0x20, &::GetMetaClassDescription<uint32_t>},
        {"mResourcePath", MetaMemberOffset(&Dlg::mResourcePath), 0x20, &::GetMetaClassDescription<String>},
        {"mChronology", MetaMemberOffset(&Dlg::mChronology), 0, &::GetMetaClassDescription<int>},
        {"mFlags", MetaMemberOffset(&Dlg::mFlags), 0x20, &::GetMetaClassDescription<Flags>},
        {"mDependencies", MetaMemberOffset(&Dlg::mDependencies), 0x20, &::GetMetaClassDescription<DependencyLoader<1>>},
    };
    // Static and sized from the table, so the records outlive the call and a new row needs no
    // count changed.
    static MetaMemberDescription sMembers[std::size(members)];
    static MetaOperationDescription sOperations[4];
    description->mFlags |= 0x8;
    description->mExtension = "dlog";
    description->mLifecycle = &MetaLifecycle<Dlg>::kTable;
    description->AddMembers(sMembers, members);
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    description->InstallSpecializedOperation(&sOperations[1], eMetaOpCollectTyped, &MetaOperation_CollectTyped);
    description->InstallSpecializedOperation(&sOperations[2], eMetaOpSetObjectName, &MetaOperation_SetObjectName);
    description->InstallSpecializedOperation(&sOperations[3], eMetaOpObjectState, &MetaOperation_ObjectState);
    return description;
}
