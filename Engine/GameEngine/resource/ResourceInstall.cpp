// The resource cache's part of the composition root (Install/EngineInstall.h):
// the cache record, the handle base and the shared pointer type (the owners
// of resource types describe their own Handle<T> and HandleLock<T>), and what
// the libraries below it ask of the cache.
#include "core/seams/LibraryInstall.h"
#include "filesys/seams/ResourceSeam.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/HandleBase.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ObjCacheMgr.h"
#include "resource/Ptr.h"

namespace {

class Cache : public ResourceSeam {
public:
    void ObjCacheMgrUnloadUnmountedFiles(const std::set<String>& names) override
    {
        ObjCacheMgr::UnloadUnmountedFiles(names);
    }
    void ObjCacheMgrReportSerializeProgress() override { ObjCacheMgr::ReportSerializeProgress(); }
};

LibraryInstall sInstalled;

} // namespace

void RegisterResourceTypes()
{
    GetMetaClassDescription<HandleObjectInfo>();
    GetMetaClassDescription<HandleBase>();
    GetMetaClassDescription<Ptr<PtrBase>>();
}

void InstallResource()
{
    static Cache sCache;
    sInstalled.Install(sCache);
}

void UninstallResource()
{
    sInstalled.Uninstall();
}
