#pragma once

#include "core/seams/Seam.h"
#include "core/text/String.h"

class MetaClassDescription;

// Where a text object takes its text from a line of a classic dialog
// resource: the classic dialogs (subsystem 15, with the language database of
// 18) install it; the stand-in finds nothing, so the text keeps what "Text
// String" or a script set. Main thread only.
class TextDialogSeam : public Seam<TextDialogSeam> {
public:
    // Whether the classic dialog resource named `dialogFile` is loaded (or
    // loads now); only then is it consulted, and the node graph is not.
    virtual bool IsDialogResourceLoaded(const String& /*dialogFile*/) { return false; }
    // The text of the element named `textName` (case-insensitively), read
    // through its language resource with a refresh and with every [..] and
    // {..} section removed and the rest trimmed. False when there is none.
    virtual bool GetDialogText(const String& /*dialogFile*/, const String& /*textName*/, String& /*out*/)
    {
        return false;
    }
    // Handle<DialogResource>'s description, for the "Text Dialog File" key of
    // the module file; null (no key) until the classic dialogs exist.
    virtual MetaClassDescription* GetDialogHandleDescription() { return nullptr; }
};
