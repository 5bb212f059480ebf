#pragma once

#include "dlg/resource/Dlg.h"
#include "dlg/runtime/DlgContext.h"
#include "meta/GetMetaClassDescription.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/HandleObjectInfo.h"
#include "resource/Ptr.h"

// A node-graph dialog the benches build in place, published under
// "bench.dlog" with a run-time state set its runs share.
struct BenchDlg {
    // Once the graph is built: its parent table, its handle, the state set.
    void Publish()
    {
        mDlg.RebuildParentTable();
        mHandle = Handle<Dlg>(HandleObjectInfo::Create(String("bench.dlog"), GetMetaClassDescription<Dlg>(), &mDlg));
        mState.mPropertyFlags.Set(PropertySet::eRunTimeSet);
    }
    Ptr<DlgContext> NewRun()
    {
        return Ptr<DlgContext>(new DlgContext(mHandle, DlgContext::eLiveRun, &mIds, Ptr<PropertySet>(&mState)));
    }

    Dlg mDlg;
    Handle<Dlg> mHandle;
    UID::Generator mIds;
    PropertySet mState;
};
