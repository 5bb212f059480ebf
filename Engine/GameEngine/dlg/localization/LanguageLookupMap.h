#pragma once

#include "containers/DCArray.h"
#include "containers/Set.h"
#include "dlg/resource/Dlg.h"
#include "meta/Long32.h"
#include "meta/TRange.h"
#include "resource/Handle.h"

// Which dialog holds which language line ids ("LanguageLookup.llm"): one
// record per dialog, a range of ids and a set of further ids. The language
// lookups search it to find a line's dialog.
class LanguageLookupMap {
public:
    struct DlgIDSet {
        TRange<ULong32> mIDRange;
        Set<ULong32> mAdditionalIDs;
        Handle<Dlg> mhDlg;

        static const char* GetMetaTypeName() { return "LanguageLookupMap::DlgIDSet"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    static constexpr const char* kResourceName = "LanguageLookup.llm";
    static Handle<LanguageLookupMap> GetHandle();

    // The dialog's record; appended empty when there is none and create is
    // set, else null.
    DlgIDSet* FindOrAddIDSet(const Handle<Dlg>& dlg, bool create);
    // Makes the dialog's record list the lines of its language database.
    void RebuildIDSet(const Handle<Dlg>& dlg);

    static const char* GetMetaTypeName() { return "LanguageLookupMap"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DCArray<DlgIDSet> mIDSets;
};
