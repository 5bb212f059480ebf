#include "dialog/resource/DialogResource.h"

namespace {

template <class T>
void DeleteElements(Map<int, Ptr<T>>& elements)
{
    for (auto& [id, element] : elements)
        delete element.get();
    elements.clear();
}

template <class T>
DialogBase* FindByUID(const Map<int, Ptr<T>>& elements, uint32_t uid)
{
    for (const auto& [id, element] : elements) {
        if (element && element->mUID == uid)
            return element.get();
    }
    return nullptr;
}

template <class T>
int FindID(const Map<int, Ptr<T>>& elements, const DialogBase& element)
{
    for (const auto& [id, stored] : elements) {
        if (stored.get() == &element)
            return id;
    }
    return 0;
}

} // namespace

DialogResource::~DialogResource()
{
    Clear();
}

DialogBase* DialogResource::FindElementByOwnID(uint32_t uid) const
{
    if (uid == 0)
        return nullptr;
    for (DialogBase* found : {FindByUID(mResDialogs, uid), FindByUID(mResBranches, uid), FindByUID(mResItems, uid),
                              FindByUID(mResExchanges, uid), FindByUID(mResLines, uid), FindByUID(mResTexts, uid)}) {
        if (found)
            return found;
    }
    return nullptr;
}

DialogBranch* DialogResource::FindBranchByName(const String& name) const
{
    for (const auto& [id, branch] : mResBranches) {
        if (branch && branch->mName.IsEqualNoCase(name))
            return branch.get();
    }
    return nullptr;
}

DialogItem* DialogResource::GetItem(int id) const
{
    const Ptr<DialogItem>* item = mResItems.Find(id);
    return item ? item->get() : nullptr;
}

int DialogResource::GetID(const DialogBase& element) const
{
    switch (element.mDialogElemType) {
    case DialogBase::eDialog: return FindID(mResDialogs, element);
    case DialogBase::eBranch: return FindID(mResBranches, element);
    case DialogBase::eItem: return FindID(mResItems, element);
    case DialogBase::eExchange: return FindID(mResExchanges, element);
    case DialogBase::eLine: return FindID(mResLines, element);
    case DialogBase::eText: return FindID(mResTexts, element);
    default: return 0;
    }
}

void DialogResource::Clear()
{
    DeleteElements(mResDialogs);
    DeleteElements(mResBranches);
    DeleteElements(mResItems);
    DeleteElements(mResExchanges);
    DeleteElements(mResLines);
    DeleteElements(mResTexts);
}
