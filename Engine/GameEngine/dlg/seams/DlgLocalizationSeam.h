#pragma once

#include <cstdint>

#include "core/seams/Seam.h"
#include "core/text/String.h"
#include "dlg/resource/Dlg.h"
#include "resource/Handle.h"

// What the dialogs need of localization (18): the dialog that the project's
// lookup map names for a line id, and the text of a line. The stand-in has no
// map (an empty handle, so the line search walks the list) and no text.
class DlgLocalizationSeam : public Seam<DlgLocalizationSeam> {
public:
    virtual Handle<Dlg> FindDlgOfLine(uint32_t /*id*/) { return Handle<Dlg>(); }
    // The text of a node-graph dialog's line (its `LanguageResProxy` id) in
    // the active localization, in the line's dialog.
    virtual String LanguageResProxyGetText(uint32_t /*lineId*/, const Handle<Dlg>& /*dlg*/) { return String(); }
};
