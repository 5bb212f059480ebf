#pragma once

#include <cstdint>

#include "core/seams/Seam.h"
#include "dlg/resource/Dlg.h"
#include "resource/Handle.h"

// What the line search of the language databases needs of localization
// (18): the dialog that the project's lookup map names for a line id. The
// stand-in has no map (an empty handle), so the search walks the list.
class DlgLocalizationSeam : public Seam<DlgLocalizationSeam> {
public:
    virtual Handle<Dlg> FindDlgOfLine(uint32_t /*id*/) { return Handle<Dlg>(); }
};
