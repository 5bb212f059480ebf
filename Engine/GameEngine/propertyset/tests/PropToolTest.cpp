/*
 * Runs the property tool as a user would, against a file the library itself wrote: print it,
 * change a key, then try both a damaged and a missing file. Status and output are checked after
 * each step, and the file's bytes are read back where a failed command must not have touched them.
 */
#include "PropertySetTestSupport.h"
#include "PropToolRun.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

using prop_test::PropertySetTest;
using prop_test::RunTool;
using prop_test::ToolRun;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(PropertySetTest, ToolPrintsSetsAndFailsCleanly)
{
    PropertySet& set = NewSet();
    set.SetKeyValue(Symbol("volume"), 0.5f, true);
    set.SetKeyValue(Symbol("name"), String("Ada"), true);
    set.mParentList.PushBack(Handle<PropertySet>(String("base.prop")));
    WriteFile("prefs.prop", set);
    const std::string file = mDir.path() + "/prefs.prop";

    ToolRun printed = RunTool("print " + file);
    EXPECT_EQ(printed.status, 0) << printed.out;
    char expected[256];
    const uint64_t a = Symbol("volume").mCrc64, b = Symbol("name").mCrc64;
    // Keys are printed in ascending order of their 64-bit hash, not by name or in the order set.
    // The test compares the two hashes to pick which line comes first.
    std::snprintf(expected, sizeof(expected),
                  a < b ? "%016llx\tfloat\t0.500000\n%016llx\tString\tAda\n"
                        : "%016llx\tString\tAda\n%016llx\tfloat\t0.500000\n",
                  static_cast<unsigned long long>(std::min(a, b)), static_cast<unsigned long long>(std::max(a, b)));
    EXPECT_EQ(printed.out, std::string(expected) + "parent\tbase.prop\n");

    // The capital V still finds the key stored as "volume", because symbols hash case-blind.
    ToolRun changed = RunTool("set " + file + " Volume float 0.25");
    EXPECT_EQ(changed.status, 0) << changed.out;
    EXPECT_NE(RunTool("print " + file).out.find("float\t0.250000"), std::string::npos);

    // A damaged file: one line, exit 1, the bytes untouched.
    std::string bytes = ReadFile(file);
    bytes.resize(bytes.size() / 2);
    {
        // The unnamed stream closes at the end of this statement, so the shortened bytes are on
        // disk before the tool opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    ToolRun broken = RunTool("set " + file + " volume float 1");
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(std::count(broken.out.begin(), broken.out.end(), '\n'), 1);
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(RunTool("print " + mDir.path() + "/missing.prop").status, 1);
}

} // namespace
