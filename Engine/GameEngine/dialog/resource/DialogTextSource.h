#pragma once

#include "renderobjects/seams/TextDialogSeam.h"

// A text object's text from a free text of a classic dialog resource: the
// text's line through the localization seam, bracketed sections removed.
class DialogTextSource : public TextDialogSeam {
public:
    bool IsDialogResourceLoaded(const String& dialogFile) override;
    bool GetDialogText(const String& dialogFile, const String& textName, String& out) override;
    MetaClassDescription* GetDialogHandleDescription() override;
};
