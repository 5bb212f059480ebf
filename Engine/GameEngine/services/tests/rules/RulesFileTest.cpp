// Rule-set files made by velmora-rules: loaded through the cache they run and
// write back byte for byte; cut and damaged files fail with one line and
// leave no rule, nor any rule's run-time set.

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "meta/MetaStreamMemory.h"
#include "RulesTestSupport.h"
#include "services/rules/Rules.h"

namespace services_test {
namespace {

class RulesFileTest : public RulesTest {
protected:
    // The town's rules as the tool writes them, in the mounted folder.
    std::vector<uint8_t> MakeTown()
    {
        const std::string command = std::string("exec ") + VELMORA_RULES_TOOL + " write " + VELMORA_SOURCE_DIR +
                                    "/Engine/GameEngine/services/fuzz/seeds/town.txt '" + SavePath("town.rules") +
                                    "' 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        if (!pipe)
            return {};
        char buffer[512];
        std::string out;
        while (std::fgets(buffer, sizeof(buffer), pipe))
            out += buffer;
        const int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        return FileBytes("town.rules");
    }

    // Loads the file through the cache; the console lines it gave, but for
    // the flush of an earlier record.
    Rules* Load(const char* name, std::vector<velmora_test::ConsoleLine>& lines)
    {
        mCapture.Clear();
        Rules* rules = Handle<Rules>(String(name)).GetObject();
        lines.clear();
        for (const velmora_test::ConsoleLine& line : mCapture.Lines()) {
            if (line.text.rfind("ObjCacheMgr::FlushCachedObject", 0) != 0)
                lines.push_back(line);
        }
        return rules;
    }

    // The load failed with its one line, the last; before it only the
    // reader's own account of the damage (the stream's lines on
    // "FileSystem", a container's or a type's version on no channel).
    static void ExpectOneFailedLoad(const std::vector<velmora_test::ConsoleLine>& lines, const std::string& name)
    {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), (velmora_test::ConsoleLine{1, "Cache", "Failed to load: " + name}));
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(lines[i].level, 0) << lines[i].text;
            EXPECT_TRUE(lines[i].channel == "FileSystem" || lines[i].channel.empty()) << lines[i].text;
            EXPECT_EQ(lines[i].text.find("Failed to load"), std::string::npos) << lines[i].text;
        }
    }

    // No run-time set of a rule of that file exists.
    bool NoRuleSetsOf(const std::string& file)
    {
        for (const char* rule : {"B", "DoorOpen", "a"}) {
            if (Cache().FindObject(file + ":  " + rule))
                return false;
        }
        return true;
    }
};

TEST_F(RulesFileTest, AToolFileLoadsThroughTheCacheRunsAndWritesBackTheSameBytes)
{
    const std::vector<uint8_t> bytes = MakeTown();
    ASSERT_FALSE(bytes.empty());
    std::vector<velmora_test::ConsoleLine> lines;
    Rules* rules = Load("town.rules", lines);
    ASSERT_NE(rules, nullptr);
    EXPECT_FALSE(rules->IsActive());
    EXPECT_EQ(rules->mhLogicProps.GetObjectName().ToStdString(), "town_defaults.prop");
    ASSERT_EQ(rules->mRuleMap.size(), 3u);
    Rule* door = rules->FindRule("Door.Open");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->mFlags.mFlags, 0x23u);
    EXPECT_EQ(door->mAgentCategory, "doors");
    EXPECT_EQ(door->mhRuntimeProps.GetObjectName().ToStdString(), "town:  dooropen");
    for (const auto& [name, rule] : rules->mRuleMap)
        EXPECT_EQ(rule->mhLogicProps.GetObject(), &Logic()) << name.c_str();

    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("back.rules"), rules, GetMetaClassDescription<Rules>()));
    EXPECT_EQ(FileBytes("back.rules"), bytes);
    EXPECT_FALSE(rules->IsActive());

    // Loaded and inactive, the set still runs: B (its or holds) and then a.
    Logic().SetKeyValue<int>(Symbol("Last"), 0, true);
    mCapture.Clear();
    rules->Execute();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Executed Rule: \"B\"", "Executed Rule: \"a\""}));
    EXPECT_EQ(IntOf(Logic(), "Last"), 2);
}

TEST_F(RulesFileTest, CutFilesFailWithOneLineAndLeaveNothingBehind)
{
    const std::vector<uint8_t> bytes = MakeTown();
    ASSERT_GT(bytes.size(), 16u);
    for (size_t size = 0; size < bytes.size(); size += (size < 64 ? 1 : 7)) {
        SCOPED_TRACE(size);
        const std::string name = "cut" + std::to_string(size) + ".rules";
        WriteBytes(name, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)));
        std::vector<velmora_test::ConsoleLine> lines;
        EXPECT_EQ(Load(name.c_str(), lines), nullptr);
        ExpectOneFailedLoad(lines, name);
        EXPECT_TRUE(NoRuleSetsOf(name.substr(0, name.size() - 6)));
    }
}

// The stored payload of two rules "B" and "a", with the count of the names
// found and replaced.
std::vector<uint8_t> WithNameCount(uint32_t count)
{
    Rules rules;
    rules.AddRule("B");
    rules.AddRule("a");
    MetaStreamMemory writer;
    PerformMetaOperation(&rules, GetMetaClassDescription<Rules>(), nullptr, eMetaOpSerialize, &MetaOperation_Serialize,
                         &writer);
    std::vector<uint8_t> payload = writer.GetBytes();
    const uint8_t names[] = {2, 0, 0, 0, 1, 0, 0, 0, 'B'};
    auto at = std::search(payload.begin(), payload.end(), std::begin(names), std::end(names));
    EXPECT_NE(at, payload.end());
    if (at != payload.end())
        std::memcpy(&*at, &count, 4);
    MetaStreamMemory file;
    file.Serialize(payload.data(), int(payload.size()));
    return file.GetPlainFileBytes();
}

TEST_F(RulesFileTest, DamagedFilesFailWithOneLineAndLeaveNothingBehind)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<uint8_t> town = MakeTown();
    std::vector<uint8_t> version = town;
    // The first type's layout fingerprint in the header.
    version[8 + 8] ^= 0x5A;
    const Case cases[] = {
        {"huge.rules", WithNameCount(0x7FFFFFFF)},
        {"more.rules", WithNameCount(3)},
        {"version.rules", version},
        {"empty.rules", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(c.name, c.bytes);
        std::vector<velmora_test::ConsoleLine> lines;
        EXPECT_EQ(Load(c.name, lines), nullptr);
        ExpectOneFailedLoad(lines, c.name);
        const std::string file = c.name;
        EXPECT_TRUE(NoRuleSetsOf(file.substr(0, file.size() - 6)));
    }
    // The same payload with its true count loads.
    WriteBytes("two.rules", WithNameCount(2));
    std::vector<velmora_test::ConsoleLine> lines;
    Rules* two = Load("two.rules", lines);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->mRuleMap.size(), 2u);
    EXPECT_TRUE(Cache().FindObject("two:  B"));
}

} // namespace
} // namespace services_test
