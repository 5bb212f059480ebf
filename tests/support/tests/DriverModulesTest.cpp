#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstddef>

// The leak check at the end of this process is the test's other half: had the
// module gone, the block only its globals hold would be reported as leaked
// from an unknown module, and the run would fail.
TEST(DriverModulesTest, AModuleStaysLoadedAfterItsLastCloseAndKeepsItsBlocksReachable)
{
    void* module = dlopen(VELMORA_RETAINING_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto* retain = reinterpret_cast<void* (*)(std::size_t)>(dlsym(module, "RetainBlock"));
    ASSERT_NE(retain, nullptr) << dlerror();
    ASSERT_NE(retain(128), nullptr);
    EXPECT_EQ(dlclose(module), 0);
    EXPECT_NE(dlopen(VELMORA_RETAINING_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);
}
