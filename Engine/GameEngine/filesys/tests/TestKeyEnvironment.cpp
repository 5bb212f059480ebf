#include <cstdlib>

// The cipher tests need the project's test key; point at it when the runner has
// not (a test binary started by hand).
namespace {
const bool gKeySet = [] {
    setenv("VELMORA_KEY_FILE", VELMORA_TEST_DATA_DIR "/test.key", 0);
    return true;
}();
} // namespace
