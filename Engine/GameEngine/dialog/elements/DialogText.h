#pragma once

#include "dialog/elements/DialogBase.h"
#include "dialog/localization/LanguageResourceProxy.h"

// A named text of the resource, in the game language database.
class DialogText : public DialogBase {
public:
    explicit DialogText(DialogResource* owner = nullptr);

    Handle<PropertySet> GetDefaultProps() override;
    String GetName(bool) override { return mName; }
    int GetID() override;
    MetaClassDescription* GetMetaClassDescription() const override;

    static const char* GetMetaTypeName() { return "DialogText"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    LanguageResourceProxy mLangResProxy;
};
