#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "meta/MetaClassDescription.h"
#include "resource/ObjCacheMgr.h"

namespace animvalues_test {

// Tests of handle values: the handles bind to records of a cache of their
// own; nothing is loaded.
class HandleCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MetaClassDescription::RegisterAll();
        mpCache = std::make_unique<ObjCacheMgr>();
    }
    void TearDown() override { mpCache.reset(); }
    std::unique_ptr<ObjCacheMgr> mpCache;
};

} // namespace animvalues_test
