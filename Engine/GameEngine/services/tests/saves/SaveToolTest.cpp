// velmora-save print: what a save holds, as the engine reads it; a file it
// cannot read is one line and exit code 1.

#include <sys/wait.h>

#include <cinttypes>
#include <cstdio>

#include "SaveGameTestSupport.h"

namespace services_test {
namespace {

// What one run of the tool gave. The status stays -1 when the tool could not be started or did not
// exit by itself, so such a run matches neither exit code the tests expect, 0 or 1.
struct ToolRun {
    int status = -1;
    std::string out;
    // Counts newline characters, so text after the last newline is not a line.
    int Lines() const { return int(std::count(out.begin(), out.end(), '\n')); }
    // The added newline pins the end of the line: "agents 2" is not found in "agents 25". The
    // start is not pinned.
    bool Has(const std::string& line) const { return out.find(line + "\n") != std::string::npos; }
};

// Single quotes keep the shell from splitting or expanding a path; the text itself must hold no
// single quote.
std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

ToolRun RunSaveTool(const std::string& arguments)
{
    ToolRun run;
    // With exec the tool takes the place of the shell, so pclose reports how the tool itself
    // ended. The pipe carries standard output only, so standard error is joined to it for the
    // error lines to be seen.
    const std::string command = std::string("exec ") + VELMORA_SAVE_TOOL + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    // A line longer than 511 characters comes in several pieces, which the appending joins again.
    while (std::fgets(buffer, sizeof(buffer), pipe))
        run.out += buffer;
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string KeyLine(const char* key, const char* type, const char* value)
{
    // Sixteen hex digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016" PRIx64, Symbol(key).mCrc64);
    return std::string("  key ") + hex + "\t" + type + "\t" + value;
}

class SaveToolTest : public SaveGameTest {
protected:
    // Both saves are made from the same world, so one list of expected lines serves for the two
    // files.
    void MakeSaves()
    {
        LiveScene("Street.scene", {"Hero", "Hat"});
        AgentNamed("Hero")->GetNode()->SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
        AgentNamed("Hat")->GetNode()->AttachToParent(AddBone(*AgentNamed("Hero"), "head", mUpper), false);
        // The set has a parent in the game, so "parents 0" in the printout shows that the save
        // left it out.
        RuntimeSet("alpha.prop", "count", 3).AddParent(NewSet("defaults.prop").GetHandle(), false);
        RuntimeSet("beta.prop", "level", 12);
        ASSERT_TRUE(SaveGame::Save("plain", false));
        CachedImage(256, 192);
        ASSERT_TRUE(SaveGame::Save("pictured", true));
    }
    scene_test::FakeUpperModules mUpper;
};

TEST_F(SaveToolTest, PrintShowsTheRecordTheAgentsTheSetsWithoutParentsAndTheImage)
{
    MakeSaves();
    for (const char* file : {"plain.save", "pictured.save"}) {
        SCOPED_TRACE(file);
        const ToolRun run = RunSaveTool("print " + Quote(SavePath(file)));
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(run.Has("script \"chapter.lua\"")) << run.out;
        EXPECT_TRUE(run.Has("agents 2")) << run.out;
        EXPECT_TRUE(run.Has("agent \"Hero\" position 1 2 3 rotation 0 0 0 1")) << run.out;
        char hat[128];
        std::snprintf(hat, sizeof(hat),
                      "agent \"Hat\" position 0 0 0 rotation 0 0 0 1 attached to \"Hero\" node %016" PRIx64,
                      Symbol("head").mCrc64);
        EXPECT_TRUE(run.Has(hat)) << run.out;
        EXPECT_TRUE(run.Has("sets 2")) << run.out;
        EXPECT_TRUE(run.Has("runtime set \"alpha.prop\" flags 0x10010 keys 1 parents 0")) << run.out;
        EXPECT_TRUE(run.Has(KeyLine("count", "int", "3"))) << run.out;
        EXPECT_TRUE(run.Has("runtime set \"beta.prop\" flags 0x10010 keys 1 parents 0")) << run.out;
        EXPECT_TRUE(run.Has(KeyLine("level", "int", "12"))) << run.out;
    }
    EXPECT_TRUE(RunSaveTool("print " + Quote(SavePath("plain.save"))).Has("image none"));
    const ToolRun pictured = RunSaveTool("print " + Quote(SavePath("pictured.save")));
    // The image's place and size come from the engine's own reader, so the expected line follows
    // the file if its layout changes.
    const SaveFileContents contents = ReadBack("pictured.save");
    EXPECT_TRUE(pictured.Has("image at " + std::to_string(contents.mImageOffset) + ", " +
                             std::to_string(contents.mImageSize) + " bytes: \"SaveLoadImage.d3dtx\" 256x192"))
        << pictured.out;
}

TEST_F(SaveToolTest, AFileItCannotReadIsOneLineAndExitCodeOne)
{
    MakeSaves();
    const std::vector<uint8_t> good = FileBytes("pictured.save");
    WriteBytes("truncated.save", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 3));
    std::vector<uint8_t> badImage = good;
    const SaveFileContents contents = ReadBack("pictured.save");
    // Leaves the image's first four bytes and the file's last eight, offset and marker, as they
    // were: the image is still pointed to, but its contents are spoiled.
    for (uint32_t i = contents.mImageOffset + 4; i < good.size() - 8; ++i)
        badImage[i] = 0xEE;
    WriteBytes("bad-image.save", badImage);
    for (const char* file : {"missing.save", "truncated.save", "bad-image.save"}) {
        SCOPED_TRACE(file);
        const ToolRun run = RunSaveTool("print " + Quote(SavePath(file)));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.Lines(), 1) << run.out;
        EXPECT_EQ(run.out.rfind("velmora-save: ", 0), 0u) << run.out;
    }
    // The save is a good one, so the unknown command alone makes the run fail.
    const ToolRun usage = RunSaveTool("show " + Quote(SavePath("plain.save")));
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.Lines(), 1) << usage.out;
}

} // namespace
} // namespace services_test
