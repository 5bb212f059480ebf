#pragma once

#include "core/seams/Seam.h"
#include "core/text/String.h"

class MetaClassDescription;

// Where a text object takes its text from a text node of a node-graph
// dialog: the node-graph dialogs (subsystems 13 and 14) install it; the
// stand-in finds nothing, so the text keeps what "Text String" or a script
// set. Main thread only.
class TextDlgSeam : public Seam<TextDlgSeam> {
public:
    // The text of the text node named `nodeName` of the node-graph dialog
    // `dlgFile`, bracketed sections removed. False when the dialog does not
    // load or the node is not a text node.
    virtual bool GetDlgNodeText(const String& /*dlgFile*/, const String& /*nodeName*/, String& /*out*/)
    {
        return false;
    }
    // Handle<Dlg>'s description, for the "Text Dialog 2.0 File" key of the
    // module file; null (no key) until the dialogs exist.
    virtual MetaClassDescription* GetDlgHandleDescription() { return nullptr; }
};
