#pragma once

#include "containers/Map.h"
#include "core/object/UID.h"
#include "dlg/lines/DlgLine.h"
#include "meta/GetMetaClassDescription.h"

// The spoken lines of an exchange by id, in ascending id order, and the
// generator their ids come from. The exchange's entries name lines by these
// keys. Stored as the generator, then the map.
class DlgLineCollection : public UID::Generator {
public:
    MetaClassDescription* GetMetaClassDescription() const override;

    // The line under that key, or null; never adds one.
    DlgLine* GetLine(int id);
    // A new empty line under the generator's next id, which it also carries.
    DlgLine& AddLine();
    int GetNumLines() const { return int(mLines.size()); }
    // No line; ids start at 1 again.
    void Clear();

    static const char* GetMetaTypeName() { return "DlgLineCollection"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Map<int, DlgLine> mLines;
};
