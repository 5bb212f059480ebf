#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"

// Every test binary runs with user folders inside a private temporary folder,
// so no test can touch a real player's saves or settings.
int main(int argc, char** argv)
{
    static velmora_test::TempDir userRoot("velmora-user");
    setenv("XDG_DATA_HOME", (userRoot.path() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (userRoot.path() + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (userRoot.path() + "/run").c_str(), 1);
    setenv("TZ", "UTC", 1);
    // No test reaches past the loopback address.
    setenv("VELMORA_HTTP_LOOPBACK_ONLY", "1", 1);
    // Headless: SDL never opens a window or a message box on a desktop, and
    // sound goes to OpenAL Soft's null output (no test needs a sound card).
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The project's own test key, unless a run names another.
    setenv("VELMORA_KEY_FILE", VELMORA_TEST_DATA_DIR "/test.key", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
