// The resource cache's part of the composition root (Install/EngineInstall.h):
// its types, and what the libraries below it ask of the cache.
#include "core/seams/LibraryInstall.h"
#include "filesys/seams/ResourceSeam.h"
#include "resource/ObjCacheMgr.h"
#include "resource/ResourceRegistrations.h"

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

void InstallResource()
{
    static Cache sCache;
    RegisterResourceTypes();
    sInstalled.Install(sCache);
}

void UninstallResource()
{
    sInstalled.Uninstall();
}
