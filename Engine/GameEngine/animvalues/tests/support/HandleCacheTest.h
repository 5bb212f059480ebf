#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "animvalues/registration/AnimatedValueRegistration.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "resource/ObjCacheMgr.h"

namespace animvalues_test {

// Tests of handle values, with the animated value types registered: the
// handles bind to records of a cache of their own; nothing is loaded.
class HandleCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eMeta>();
        // As the engine's start-up: the handle types get their operation 48.
        RegisterEngineTypes<EngineLibrary::eAnimValues>();
        mpCache = std::make_unique<ObjCacheMgr>();
    }
    void TearDown() override { mpCache.reset(); }
    std::unique_ptr<ObjCacheMgr> mpCache;
};

} // namespace animvalues_test
