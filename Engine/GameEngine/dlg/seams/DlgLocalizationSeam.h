#pragma once

#include <cstdint>

#include "core/seams/Seam.h"
#include "core/text/String.h"
#include "resource/Handle.h"

class Dlg;

// What the dialogs need of localization (18): the text of a line. The
// stand-in has no text.
class DlgLocalizationSeam : public Seam<DlgLocalizationSeam> {
public:
    // The text of a node-graph dialog's line (its `LanguageResProxy` id) in
    // the active localization, in the line's dialog.
    virtual String LanguageResProxyGetText(uint32_t /*lineId*/, const Handle<Dlg>& /*dlg*/) { return String(); }
};
