#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "animation/chores/DependencyLoader.h"
#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "dlg/ids/DlgObjIDOwner.h"
#include "dlg/ids/TaskOwner.h"
#include "dlg/localization/LanguageDB.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Callbacks;
class DlgChild;
class DlgContext;
class DlgNodeCriteria;
struct DlgObjIDAndDlg;
class DlgFolder;
class DlgNode;
class LanguageResProxy;
class PropertySet;

// Symbol keys hash and compare as ids do: the low half picks the bucket, the
// whole value decides.
struct DlgSymbolHash {
    size_t operator()(const Symbol& symbol) const { return size_t(uint32_t(symbol.mCrc64)); }
};

// The node-graph dialog resource ("dlog"): folders whose entries start
// top-level chains, the nodes of every chain, the dialog's language database,
// and the tables that resolve the ids its links hold. Every dialog in memory
// is also in one global list. Main thread only; walks keep their state on
// the stack, so they may nest.
class Dlg : public DlgObjIDOwner, public TaskOwner {
public:
    // mFlags bit: the lines live in a shared per-language database.
    enum : uint32_t { eSharedLanguageDB = 0x4 };
    // Type filter of the node collections standing for every kind.
    static constexpr int kAnyNodeType = 19;
    // CollectIDs: the object and the chain after it; plus everything below
    // each object passed; the object and everything below it.
    enum CollectMode { eCollectChain = 1, eCollectChainAndBelow = 2, eCollectBelow = 3 };

    Dlg();
    Dlg(const Dlg&) = delete;
    Dlg& operator=(const Dlg&) = delete;
    ~Dlg() override;

    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectAddress() override { return this; }

    // Deletes every node and folder and empties the tables; the database's
    // lines too when asked.
    void Clear(bool clearLanguageDB);

    // ---- the graph (the dialog owns what it is given) ----
    int GetNumNodes() const { return mNodes.GetSize(); }
    Ptr<DlgNode> GetNodeAt(int index) const;
    int GetNumFolders() const { return mFolders.GetSize(); }
    Ptr<DlgFolder> GetFolderAt(int index) const;
    void AddNode(DlgNode* node);
    void AddFolder(DlgFolder* folder);
    // Deletes the nodes only (a reread of the node list), with their table
    // entries.
    void DeleteNodes();

    // ---- language database ----
    // The shared database when the flag names one that can be had, else the
    // embedded one.
    LanguageDB* GetLangDB();
    bool IsLanguageDBUsable();
    // Points the shared handle at the database of the language (a changed
    // name only, compared ignoring case).
    void RefreshSharedLanguageDB(const String& language);
    static void RefreshAllSharedLanguageDBs(const String& language);
    const Handle<LanguageDB>& GetSharedLanguageDB() const { return mhSharedLangDB; }

    // ---- the global list ----
    static Dlg* GetFirst() { return sHead; }
    Dlg* GetNext() const { return mpNext; }
    static int GetCount() { return sCount; }
    static Dlg* FindByLanguageDB(LanguageDB* db);
    static Handle<Dlg> FindDlgByID(const DlgObjID& id);

    // ---- property sets ----
    // Every node and child (folder entries too) relinks its parent sets.
    void RelinkAllProps();
    // Every dialog whose cache record is loaded now (none is loaded for it,
    // and one being read is left to its read) relinks its objects.
    static void RelinkAllLoadedDialogs();

    // ---- run-time state ----
    // Every node and child (folder entries too) forgets what runs left in
    // the set: its state keys and execution count.
    void ClearRuntimeState(PropertySet* runtimeProps);

    // ---- tables ----
    void AddNodeToLookups(DlgNode* node);
    void RebuildParentTable();
    void SetParentOfChild(const DlgObjID& childId, const DlgObjID& parentId) { mParents[childId] = parentId; }
    void ClearParentTable() { mParents.clear(); }
    void AddID(const DlgObjID& id) { mIDs.insert(id); }

    // Appends every node of the criteria that an evaluation run from the
    // start (or its child's chain) reaches, on the evaluation executor.
    static void CollectNodesOfType(DCArray<DlgObjIDAndDlg>& out, const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                   const DlgNodeCriteria& criteria, const DlgObjID& startId, const DlgObjID& childId,
                                   bool countExecutions);

    // ---- resolving ids ----
    DlgNode* FindByID(const DlgObjID& id) const;
    DlgNode* FindNodeByName(Symbol name) const;
    Ptr<DlgFolder> FindFolderByID(const DlgObjID& id, int* outIndex = nullptr) const;
    Ptr<DlgFolder> FindFolderByName(const String& name, int* outIndex = nullptr) const;
    Ptr<DlgFolder> FindFolderContainingChild(const DlgObjID& childId) const;
    Ptr<DlgFolder> FindFolderWithChildLinkingTo(const DlgObjID& nodeId) const;
    bool FindParent(const DlgObjID& childId, DlgNode** outNode, DlgFolder** outFolder) const;
    DlgObjID GetParentNodeID(const DlgObjID& childId) const;
    Ptr<DlgChild> FindChildByID(const DlgObjID& childId) const;
    Ptr<DlgChild> FindChildByNameInNodes(Symbol name) const;
    Ptr<DlgChild> FindChildLinkingTo(const DlgObjID& nodeId) const;
    Ptr<DlgChild> GetChildOfChain(const DlgObjID& id) const;
    DlgObjID GetPrevID(const DlgObjID& nodeId) const;
    DlgObjID GetNextID(const DlgObjID& id) const;
    bool ContainsObject(const DlgObjID& id) const;
    MetaClassDescription* GetObjectClass(const DlgObjID& id) const;
    void CollectNodeIDsOfType(Set<DlgObjID, DlgObjIDLess>& out, int type) const;
    void CollectChildIDsOfNode(const DlgObjID& nodeId, Set<DlgObjID, DlgObjIDLess>& out) const;
    void CollectLanguageResources(Set<Ptr<LanguageResProxy>>& out);

    // ---- chains and walks (each ends within the node count on a cycle) ----
    DlgNode* FindChainFirstNode(const DlgObjID& id) const;
    // Calls the callbacks with every node's id, depth first: a node's
    // children's chains before its successor; a node is visited once.
    void WalkChain(const DlgObjID& startId, Callbacks& callbacks);
    void WalkChain(const DlgObjID& startId, const std::function<void(DlgNode&)>& visit) const;
    int DetermineChainContextType(const DlgObjID& startId) const;
    int ComputeChainContextType(const DlgObjID& id) const;
    void CollectChainNodes(DCArray<DlgNode*>& out, int type) const;
    void CollectIDs(const DlgObjID& id, DCArray<DlgObjID>& out, int mode) const;
    bool FindPath(DCArray<DlgObjID>& path, const DlgObjID& targetId) const;
    void VisitSubtree(const DlgObjID& id, Callbacks& callbacks);
    DlgNode* FindNodeInChainBetween(const DlgObjID& targetId, const DlgObjID& startId, const DlgObjID& stopId) const;
    // One console line per object of the subtree, indented by its depth.
    void DumpObject(const DlgObjID& id);
    // DumpObject as a walk's callback (DlgMethod): nothing for no id.
    void DumpVisited(DlgObjID* id);

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_CollectTyped(void* pObj, MetaClassDescription* pClassDescription,
                                                   MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_SetObjectName(void* pObj, MetaClassDescription* pClassDescription,
                                                    MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_ObjectState(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "Dlg"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    int32_t mVersion = 1;
    int32_t mChronology = 0;
    DlgObjID mDefFolderID;
    LanguageDB mLangDB;
    Flags mFlags;
    DependencyLoader<1> mDependencies;
    // A new dialog's is the engine's current project ("ProjectSetID").
    uint32_t mProjectID = LanguageDB::GetCurrentProjectID();
    String mResourcePath;

private:
    using IDTable = std::unordered_map<DlgObjID, DlgNode*, DlgObjIDHash>;
    using NameTable = std::unordered_map<Symbol, DCArray<Ptr<DlgNode>>, DlgSymbolHash>;
    using ParentTable = std::unordered_map<DlgObjID, DlgObjID, DlgObjIDHash>;

    void DeleteGraph();
    // Each node (with a null child), then each of its children (with a null
    // node); then the folders' entries.
    void ForEachNodeAndChild(const std::function<void(DlgNode*, DlgChild*)>& visit);
    void VisitSubtree(const DlgObjID& id, const std::function<void(const DlgObjID&, int)>& visit, int depth,
                      Set<DlgObjID, DlgObjIDLess>& seen) const;
    void CollectIDs(const DlgObjID& id, DCArray<DlgObjID>& out, int mode, Set<DlgObjID, DlgObjIDLess>& seen) const;
    bool SearchPath(DCArray<DlgObjID>& path, const DlgObjID& targetId, Set<DlgObjID, DlgObjIDLess>& seen) const;

    DCArray<Ptr<DlgNode>> mNodes;
    DCArray<Ptr<DlgFolder>> mFolders;
    IDTable mByID{11};
    NameTable mByName{11};
    ParentTable mParents{11};
    Handle<LanguageDB> mhSharedLangDB;
    Set<DlgObjID, DlgObjIDLess> mIDs;
    int mDumpDepth = 0;

    Dlg* mpPrev = nullptr;
    Dlg* mpNext = nullptr;
    bool mbListed = false;
    static Dlg* sHead;
    static Dlg* sTail;
    static int sCount;
};
