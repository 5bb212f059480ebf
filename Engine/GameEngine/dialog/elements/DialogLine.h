#pragma once

#include "dialog/elements/DialogBase.h"
#include "dialog/localization/LanguageResourceProxy.h"

// One spoken line: its text in the game language database.
class DialogLine : public DialogBase {
public:
    explicit DialogLine(DialogResource* owner = nullptr);
    DialogLine(const DialogLine& other) = default;

    Handle<PropertySet> GetDefaultProps() override;
    int GetID() override;
    MetaClassDescription* GetMetaClassDescription() const override;

    static const char* GetMetaTypeName() { return "DialogLine"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    LanguageResourceProxy mLangResProxy;
};
