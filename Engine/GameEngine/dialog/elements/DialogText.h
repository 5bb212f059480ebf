#pragma once

#include "dialog/elements/DialogElementKind.h"
#include "dialog/localization/LanguageResourceProxy.h"

// A named text of the resource, in the game language database.
class DialogText : public DialogElementKind<DialogText> {
public:
    // Texts have no default set of their own.
    static constexpr const char* kDefaultProps = nullptr;

    explicit DialogText(DialogResource* owner = nullptr) : DialogElementKind(owner, eText) {}

    String GetName(bool) override { return mName; }
    // What scripts read the text through.
    LanguageResourceProxy* GetLanguageResourceProxy() { return &mLangResProxy; }
    // The text's id when the database holds it, unless skipOwn.
    void CollectLanguageResourceIDs(DCArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLanguageResourceRefs(Map<int, int>& counts, bool skipOwn, bool recurse) override;
    void CopyFrom(const DialogText& source)
    {
        DialogBase::CopyFrom(source);
        mName = source.mName;
        mLangResProxy = source.mLangResProxy;
    }

    static const char* GetMetaTypeName() { return "DialogText"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    LanguageResourceProxy mLangResProxy;
};
