// Stands in for libFuzzer's driver in the sanitizer build: each file named on
// the command line (folders are read recursively, in name order) is fed once
// to LLVMFuzzerTestOneInput, so the seeds of every fuzz target run under the
// same compiler and sanitizers as the tests. Arguments that start with '-'
// are libFuzzer's flags (-runs=0 and the like) and are ignored.
//   TARGET [-flag=value...] FILE_OR_FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional, as with libFuzzer: a target that writes its own seeds does so here.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

bool CollectInputs(const fs::path& path, std::vector<fs::path>& inputs)
{
    std::error_code error;
    if (fs::is_directory(path, error)) {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, error)) {
            if (entry.is_regular_file())
                found.push_back(entry.path());
        }
        if (error)
            return false;
        std::sort(found.begin(), found.end());
        inputs.insert(inputs.end(), found.begin(), found.end());
        return true;
    }
    if (!fs::is_regular_file(path, error))
        return false;
    inputs.push_back(path);
    return true;
}

// Runs one input from a buffer of exactly its size, so that a read past its
// end is the sanitizer's to report.
bool Replay(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return false;
    std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", path.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        if (!CollectInputs(argv[i], inputs)) {
            std::fprintf(stderr, "%s: cannot read \"%s\"\n", argv[0], argv[i]);
            return 1;
        }
    }
    // libFuzzer tries the empty input before any seed; so do we.
    std::unique_ptr<uint8_t[]> empty(new uint8_t[0]);
    LLVMFuzzerTestOneInput(empty.get(), 0);
    for (const fs::path& input : inputs) {
        if (!Replay(input)) {
            std::fprintf(stderr, "%s: cannot read \"%s\"\n", argv[0], input.c_str());
            return 1;
        }
    }
    std::fprintf(stderr, "%s: %zu inputs replayed\n", argv[0], inputs.size() + 1);
    return 0;
}
