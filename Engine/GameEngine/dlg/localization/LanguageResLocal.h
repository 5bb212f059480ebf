#pragma once

#include "core/text/String.h"
#include "dlg/localization/LocalizeInfo.h"
#include "meta/GetMetaClassDescription.h"

// One variant of a line's text: the speaker prefix, the text (with its
// bracketed directions and comments) and the language and localizations it
// is for.
class LanguageResLocal {
public:
    bool operator==(const LanguageResLocal& other) const
    {
        return mPrefix == other.mPrefix && mText == other.mText && mLocalInfo == other.mLocalInfo;
    }

    static const char* GetMetaTypeName() { return "LanguageResLocal"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mPrefix;
    String mText;
    LocalizeInfo mLocalInfo;
};
