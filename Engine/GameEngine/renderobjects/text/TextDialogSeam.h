#pragma once

#include "core/seams/Seam.h"
#include "core/text/String.h"

// Where a text object takes its text from a dialog: a line of a classic
// dialog resource, or a text node of a node-graph dialog. The dialog and
// localization subsystems install it; the stand-in finds nothing, so the text
// keeps what "Text String" or a script set. Main thread only.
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
    // The text of the text node named `nodeName` of the node-graph dialog
    // `dlgFile`, bracketed sections removed. False when the dialog does not
    // load, the node is not a text node, or the dialog system is not running.
    virtual bool GetDlgNodeText(const String& /*dlgFile*/, const String& /*nodeName*/, String& /*out*/)
    {
        return false;
    }
};
