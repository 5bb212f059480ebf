#pragma once

#include <cstdint>

#include "containers/Map.h"
#include "core/text/String.h"
#include "dialog/elements/DialogBranch.h"
#include "dialog/elements/DialogDialog.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogItem.h"
#include "dialog/elements/DialogLine.h"
#include "dialog/elements/DialogText.h"
#include "resource/Ptr.h"

// The owner of a classic dialog's elements, so far as the elements ask it:
// its name and its six id maps, which point at the elements it owns (it
// deletes them). Loading, saving, creating and editing come with the
// resource itself.
class DialogResource {
public:
    DialogResource() = default;
    DialogResource(const DialogResource&) = delete;
    DialogResource& operator=(const DialogResource&) = delete;
    ~DialogResource();

    const String& GetResourceName() const { return mName; }
    // The element of that mUID among every kind, or null.
    DialogBase* FindElementByOwnID(uint32_t uid) const;
    // The first branch in id order whose name matches, ignoring case.
    DialogBranch* FindBranchByName(const String& name) const;
    DialogItem* GetItem(int id) const;
    // The element's key in its kind's map; 0 when it is not there.
    int GetID(const DialogBase& element) const;
    // Editing the actors' overrides comes with the resource's tools.
    void UpdateAllActorStyleOverrides() {}
    // Deletes every element.
    void Clear();

    String mName;
    Map<int, Ptr<DialogDialog>> mResDialogs;
    Map<int, Ptr<DialogBranch>> mResBranches;
    Map<int, Ptr<DialogItem>> mResItems;
    Map<int, Ptr<DialogExchange>> mResExchanges;
    Map<int, Ptr<DialogLine>> mResLines;
    Map<int, Ptr<DialogText>> mResTexts;
};
