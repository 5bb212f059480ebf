#pragma once

#include <memory>

#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "resource/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"

// Base of fixtures that load resources through the cache by name: a cache
// over a mounted temporary folder, the types of the libraries up to kTypes
// registered, and the console captured from a clean start.
template <EngineLibrary kTypes>
class MountedCacheTest : public MountedFolderTest {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<kTypes>();
        MountFolder();
        mpCache = std::make_unique<ObjCacheMgr>();
        mCapture.Clear();
    }

    void TearDown() override
    {
        mpCache.reset();
        UnmountFolder();
    }

    velmora_test::ConsoleCapture mCapture;
    std::unique_ptr<ObjCacheMgr> mpCache;
};
