#pragma once

#include "dialog/elements/DialogElementKind.h"
#include "dialog/localization/LanguageResourceProxy.h"

// One spoken line: its text in the game language database.
class DialogLine : public DialogElementKind<DialogLine> {
public:
    static constexpr const char* kDefaultProps = "Default_Dialog_Line.prop";

    explicit DialogLine(DialogResource* owner = nullptr) : DialogElementKind(owner, eLine) {}
    DialogLine(const DialogLine& other) = default;

    void CopyFrom(const DialogLine& source)
    {
        DialogBase::CopyFrom(source);
        mLangResProxy = source.mLangResProxy;
    }

    // The line's text from the game language database, refreshed; empty
    // when there is none.
    String GetLangResText() const;

    static const char* GetMetaTypeName() { return "DialogLine"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    LanguageResourceProxy mLangResProxy;
};
