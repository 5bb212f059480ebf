#pragma once

#include "containers/DArray.h"
#include "dialog/elements/DialogElementKind.h"

// A branch of a dialog: its items by id, the items run on entering and
// leaving it, and its scripts.
class DialogBranch : public DialogElementKind<DialogBranch> {
public:
    static constexpr const char* kDefaultProps = "Default_Dialog_Branch.prop";

    // A branch made for a resource takes the editor's background chore
    // setting; one made for loading takes the file's.
    explicit DialogBranch(DialogResource* owner = nullptr);

    String GetName(bool) override { return mName; }
    bool ContainsItemID(int id) const;
    // Removes the items of each list from the resource, the last first.
    void RemoveChildren() override;
    void SetParentLinks() override;
    // The base part, name, scripts and chore flag, and new copies of the
    // source's enter, exit and other items.
    void CopyFrom(const DialogBranch& source);

    // The members; reading moves the older single enter and exit items into
    // their lists.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DialogBranch"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    DArray<int> mItems;
    int mEnterItemID = 0;
    int mExitItemID = 0;
    DArray<int> mEnterItems;
    DArray<int> mExitItems;
    String mEnterScript;
    String mExitScript;
    bool mPersistBGChore = false;
};
