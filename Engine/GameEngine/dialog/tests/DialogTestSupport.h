#pragma once

#include <memory>

#include "dlg/tests/DlgTestSupport.h"
#include "Install/EngineInstall.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"

namespace dialog_test {

// The node-graph dialogs' fixture with the classic dialogs installed over it
// and a resource cache, so that handles keep their names.
class DialogTest : public dlg_test::DlgTest {
protected:
    ~DialogTest() override
    {
        mpCache->FlushCache();
        mpCache.reset();
        HandleObjectInfo::DeleteUnreferenced();
    }

    EngineInstallWithTypes<EngineLibrary::eDialog, EngineLibrary::eDialog> mDialogs;
    std::unique_ptr<ObjCacheMgr> mpCache = std::make_unique<ObjCacheMgr>();
};

} // namespace dialog_test
