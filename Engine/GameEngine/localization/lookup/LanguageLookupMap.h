#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Set.h"
#include "dlg/resource/Dlg.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/Long32.h"
#include "meta/TRange.h"
#include "resource/Handle.h"

// Which node-graph dialog holds a line id (the project's one
// "LanguageLookup.llm"): one set per dialog, a range of its line ids and its
// further single ids, so that a line search goes straight to the right
// dialog's database. The run time only reads it; RebuildIDSet is for the
// tools that make it. Main thread only.
class LanguageLookupMap {
public:
    static constexpr const char* kResourceName = "LanguageLookup.llm";

    struct DlgIDSet {
        TRange<ULong32> mIDRange;
        Set<ULong32> mAdditionalIDs;
        Handle<Dlg> mhDlg;

        static const char* GetMetaTypeName() { return "LanguageLookupMap::DlgIDSet"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // A handle to "LanguageLookup.llm"; its object loads on first use and is
    // null when no such file is mounted.
    static Handle<LanguageLookupMap> GetHandle();
    // The dialog of the id through the project's map: the empty handle, and
    // nothing printed, when there is no map or no set holds the id.
    static Handle<Dlg> FindDlgOfLine(uint32_t id);

    // The set of the dialog (handle equality); with create, a new set with
    // the range {0, 0} and no ids appended when there is none; else null.
    DlgIDSet* FindOrAddIDSet(const Handle<Dlg>& dlg, bool create);
    // Makes the dialog's set describe its language database: the range
    // {0, 0} and every non-zero line id as a single id. A dialog that cannot
    // be loaded keeps the emptied set.
    void RebuildIDSet(const Handle<Dlg>& dlg);
    // The dialog that holds the id: a loaded dialog whose range holds it,
    // else a loaded one whose single ids hold it, else the last set that
    // matched in either pass (the caller loads it), else the empty handle.
    Handle<Dlg> FindDlg(uint32_t id) const;
    // The same answer through an index of the sets, made at the first call:
    // the cost does not grow with the dialogs. For the loaded project map,
    // which the run time only reads; a map whose sets change after its first
    // indexed lookup must not use it.
    Handle<Dlg> FindDlgIndexed(uint32_t id) const;

    static const char* GetMetaTypeName() { return "LanguageLookupMap"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    DCArray<DlgIDSet> mIDSets;

private:
    // Sets whose range holds more than id 0, in order; every single id with
    // its set, sorted by id then set.
    mutable std::vector<int> mRangedSets;
    mutable std::vector<std::pair<uint32_t, int>> mSingleIDs;
    mutable bool mbIndexed = false;
};

// The project's lookup map, as LanguageLookupMap::GetHandle.
Handle<LanguageLookupMap> GetLanguageLookupMap();
