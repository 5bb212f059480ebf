// velmora-prop as a person meets it: values checked against their type, causes
// named, and the file left whole whatever happens to the write.
#include "PropertySetTestSupport.h"
#include "PropToolRun.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "support/TempDir.h"
#include "support/WriteFaults.h"

using prop_test::PropertySetTest;
using prop_test::RunTool;
using prop_test::ToolRun;
using velmora_test::FolderNames;
using velmora_test::TempDir;

namespace {

using Names = std::vector<std::string>;

// Runs the command line tool as a separate process on files in a temporary folder and judges it by
// exit status, printed text and the bytes left on disk. The fixture writes one small file and
// remembers its bytes; tests of refused or failing commands compare against them, while tests of
// accepted commands print the file again. Locks are taken in this process, and key files and write
// faults reach the tool through its environment.
std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

class PropToolSafetyTest : public PropertySetTest {
protected:
    void SetUp() override
    {
        PropertySetTest::SetUp();
        PropertySet& set = NewSet();
        set.SetKeyValue(Symbol("volume"), 0.5f, true);
        set.SetKeyValue(Symbol("count"), 3, true);
        WriteFile("prefs.prop", set);
        mFile = mDir / "prefs.prop";
        // Read back from disk, not taken from the set, so later comparisons are byte for byte with
        // what the tool was given.
        mBefore = TempDir::ReadFile(mFile);
    }

    // The file is as it was, alone in its folder.
    void ExpectUnchanged() const
    {
        // Compared inside EXPECT_TRUE because EXPECT_EQ would dump both binary files into the log
        // on a mismatch.
        EXPECT_TRUE(TempDir::ReadFile(mFile) == mBefore);
        // The listing catches a temporary file left beside the original, which comparing bytes
        // alone would miss.
        EXPECT_EQ(FolderNames(mDir.path()), Names{"prefs.prop"});
    }

    std::string mFile;
    std::string mBefore;
};

// Many rows sit just outside a limit: 2147483648 is one above the largest int, -2147483649 one
// below the smallest long (32 bits here), and 4294967296 one above the largest unsigned int. 1e-50
// is smaller than any nonzero float, so accepting it would silently store 0. The last row has a
// good value but an empty key.
TEST_F(PropToolSafetyTest, ValuesThatAreNotWhollyOfTheirTypeAreRefused)
{
    struct Case {
        const char* key;
        const char* type;
        const char* text;
    } refused[] = {
        {"k", "int", "abc"},
        {"k", "int", "12abc"},
        {"k", "int", "99999999999999999999"},
        {"k", "int", "2147483648"},
        {"k", "int", ""},
        {"k", "int", " 5"},
        {"k", "int", "5 "},
        {"k", "int", "0x10"},
        {"k", "long", "-2147483649"},
        {"k", "unsigned int", "-1"},
        {"k", "unsigned int", "4294967296"},
        {"k", "unsigned __int64", "18446744073709551616"},
        {"k", "short", "40000"},
        {"k", "bool", "maybe"},
        {"k", "bool", "yes"},
        {"k", "bool", "true "},
        {"k", "float", "1e39"},
        {"k", "float", "-1e39"},
        {"k", "float", "1e-50"},
        {"k", "float", "nan"},
        {"k", "float", "inf"},
        {"k", "float", "1.5x"},
        {"k", "double", "1e999"},
        {"k", "Vector3", "1"},
        {"k", "Vector3", "1,2"},
        {"k", "Vector3", "1,2,3,4"},
        {"k", "Vector3", "1,,3"},
        {"k", "Quaternion", "0,0,0,nan"},
        {"k", "Set<String>", "default,,hall"},
        {"k", "Set<String>", "default, "},
        {"k", "Map<Symbol,Symbol>", "crate.d3dtx"},
        {"k", "Map<Symbol,Symbol>", "crate.d3dtx="},
        {"k", "DCArray<String>", "foot_l,,foot_r"},
        {"k", "DCArray<float>", "1,x"},
        {"k", "DCArray<Handle<SoundData>>", "step.wav, "},
        {"k", "DCArray<Handle<SoundData>>", "step.wav,,"},
        {"k", "LanguageResProxy", "-1"},
        {"k", "LanguageResProxy", "4294967296"},
        {"k", "LanguageResProxy", "line"},
        {"k", "LanguageResProxy", ""},
        {"", "int", "5"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.type) + " \"" + c.text + "\" key \"" + c.key + "\"");
        // Without the quotes the shell would drop an empty value, strip the space from " 5" and
        // take the angle brackets of Set<String> as redirections.
        const ToolRun run = RunTool("set " + mFile + " " + Quote(c.key) + " " + Quote(c.type) + " " + Quote(c.text));
        EXPECT_EQ(run.status, 1);
        // RunTool merges stderr into the output, so one line means one stated cause and nothing
        // else from either stream.
        EXPECT_EQ(run.Lines(), 1) << run.out;
        ExpectUnchanged();
    }
}

// Every row sets the same key in the same file, so each also replaces the value, and mostly the
// type, left by the row before. The expected text starts at a tab, which leaves the printed form
// of the key out of the comparison.
TEST_F(PropToolSafetyTest, ValuesWithinTheirTypeAreSet)
{
    struct Case {
        const char* type;
        const char* text;
        const char* printed;
    } accepted[] = {
        {"int", "-2147483648", "\tint\t-2147483648\n"},
        {"int", "+7", "\tint\t7\n"},
        {"unsigned long", "4294967295", "\t-1\n"},
        {"bool", "False", "\tbool\tFalse\n"},
        {"bool", "T", "\tbool\tTrue\n"},
        {"float", "3.4e38", "\tfloat\t339999995214436424907732413799364296704.000000\n"},
        {"float", "-0.25", "\tfloat\t-0.250000\n"},
        {"Vector3", "1, 2.5,-3", "\tVector3\t1.000000,2.500000,-3.000000\n"},
        {"String", "", "\tString\t\n"},
        {"Set<String>", "hall, default ,porch light", "\tSet<String,less<String>>\tdefault,hall,porch light\n"},
        // Arrays keep their order and repeats; sound handles are known though
        // the sound system sits above the property sets.
        {"DCArray<String>", "foot_r, foot_l ,foot_r", "\tDCArray<String>\tfoot_r,foot_l,foot_r\n"},
        {"DCArray<String>", "", "\tDCArray<String>\t\n"},
        {"DCArray<float>", "2.5, -1", "\tDCArray<float>\t2.500000,-1.000000\n"},
        {"DCArray<Handle<SoundData>>", "step.wav, step2.wav", "\tDCArray<Handle<SoundData>>\tstep.wav,step2.wav\n"},
        // Handles, animations or chores and line references print what was typed.
        {"Handle<Z6Texture>", "crate.d3dtx", "\tHandle<Z6Texture>\tcrate.d3dtx\n"},
        {"Handle<WalkBoxes>", "", "\tHandle<WalkBoxes>\t\n"},
        {"AnimOrChore", "keeper_walk.anm", "\tAnimOrChore\tkeeper_walk.anm\n"},
        {"AnimOrChore", "keeper_idle.chore", "\tAnimOrChore\tkeeper_idle.chore\n"},
        {"AnimOrChore", "", "\tAnimOrChore\t\n"},
        {"LanguageResProxy", "4294967295", "\tLanguageResProxy\t4294967295\n"},
        {"LanguageResProxy", "12", "\tLanguageResProxy\t12\n"},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(std::string(c.type) + " \"" + c.text + "\"");
        const ToolRun run = RunTool("set " + mFile + " key " + Quote(c.type) + " " + Quote(c.text));
        EXPECT_EQ(run.status, 0) << run.out;
        const ToolRun printed = RunTool("print " + mFile);
        EXPECT_NE(printed.out.find(c.printed), std::string::npos) << printed.out << run.out;
    }
    // The bytes have rightly changed by now, so only the folder is checked: the successful writes
    // must leave no temporary behind.
    EXPECT_EQ(FolderNames(mDir.path()), Names{"prefs.prop"});
}

TEST_F(PropToolSafetyTest, AFileCarryingTheExtraSetIsEditedIntoOneThatReads)
{
    PropertySet& set = NewSet();
    set.SetKeyValue(Symbol("volume"), 0.5f, true);
    WriteRawFile("extra.prop", WithExtraSet(Payload(set)));
    const std::string file = mDir / "extra.prop";
    EXPECT_EQ(RunTool("print " + file).status, 0);
    const ToolRun changed = RunTool("set " + file + " SomeKey int 5");
    EXPECT_EQ(changed.status, 0) << changed.out;
    // This reads what the tool wrote. Writing drops the extra set and clears the flag that
    // announces it; were the flag kept, this read would look for another set after the keys, where
    // none was written.
    const ToolRun printed = RunTool("print " + file);
    EXPECT_EQ(printed.status, 0) << printed.out;
    EXPECT_NE(printed.out.find("\tint\t5\n"), std::string::npos) << printed.out;
}

TEST_F(PropToolSafetyTest, NewMakesAnEmptySetButNeverReplacesAFile)
{
    const std::string file = mDir / "new.prop";
    const ToolRun made = RunTool("new " + file);
    EXPECT_EQ(made.status, 0) << made.out;
    const ToolRun printed = RunTool("print " + file);
    EXPECT_EQ(printed.status, 0) << printed.out;
    // An empty set prints nothing, so the zero status above is what shows that the new file could
    // be read.
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(RunTool("set " + file + " SomeKey int 5").status, 0);

    const ToolRun again = RunTool("new " + mFile);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, "velmora-prop: \"" + mFile + "\" exists already; it is left as it is\n");
    // ExpectUnchanged would fail here, because new.prop now lies in the same folder; only the
    // bytes are compared.
    EXPECT_TRUE(TempDir::ReadFile(mFile) == mBefore);
}

TEST_F(PropToolSafetyTest, ALockHeldElsewhereIsNamedAsSuch)
{
    // A shared lock must stop the command as well as an exclusive one, since replacing the file
    // needs it to be free of readers too.
    for (const int kind : {LOCK_EX, LOCK_SH}) {
        SCOPED_TRACE(kind == LOCK_EX ? "being written" : "being read");
        // flock does not depend on the open mode, so a read-only descriptor can hold even the
        // exclusive lock.
        const int held = ::open(mFile.c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, kind), 0);
        // A flock lock belongs to the open file, not the process, so it conflicts with a separate
        // open of the same path. The descriptor is closed only after the tool has ended.
        const ToolRun run = RunTool("set " + mFile + " volume float 1");
        ::close(held);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.Lines(), 1) << run.out;
        EXPECT_NE(run.out.find("locked by another program"), std::string::npos) << run.out;
        // A file that cannot be locked must not be reported as a broken one.
        EXPECT_EQ(run.out.find("damaged"), std::string::npos) << run.out;
        ExpectUnchanged();
    }
}

TEST_F(PropToolSafetyTest, KeyFileProblemsAreNamed)
{
    TempDir keys;
    const std::string empty = keys.WriteFile("empty.key", "");
    // One byte short of the 55 a key needs, the nearest wrong length from below.
    const std::string shortKey = keys.WriteFile("short.key", std::string(54, 'k'));
    struct Case {
        std::string keyFile;
        std::string cause;
    } cases[] = {
        {keys / "missing.key", "key file \"" + keys / "missing.key" + "\" does not exist"},
        {empty, "key file \"" + empty + "\" is empty"},
        {shortKey, "key file \"" + shortKey + "\" holds 54 bytes; a key is exactly 55"},
        {keys.path(), "key file \"" + keys.path() + "\" is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyFile);
        // Both commands must report the key problem, the one that only reads as well as the one
        // that writes.
        for (const char* command : {"print", "set"}) {
            const std::string arguments =
                std::string(command) + " " + mFile + (std::string(command) == "set" ? " volume float 1" : "");
            const ToolRun run = RunTool(arguments, "VELMORA_KEY_FILE=" + Quote(c.keyFile));
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.Lines(), 1) << run.out;
            EXPECT_NE(run.out.find(c.cause), std::string::npos) << run.out;
        }
        ExpectUnchanged();
    }
}

TEST_F(PropToolSafetyTest, EveryFailingStepOfTheWriteLeavesTheFileAndFailsTheCommand)
{
    for (const auto& fault : velmora_test::AllWriteFaults(int64_t(mBefore.size()) - 8)) {
        SCOPED_TRACE(fault.name);
        // Indexed by fault.step, so the order of these names must follow the order of the
        // PosixFaults steps.
        static const char* const kText[] = {"open",  "short-write", "write-error", "no-space",
                                            "fsync", "read-back",   "rename",      "kill"};
        std::string armed = kText[fault.step];
        // Only these three steps take a byte count, appended after a colon: a short write with a
        // count of 4 becomes "short-write:4".
        if (fault.step == PosixFaults::eShortWrite || fault.step == PosixFaults::eWriteError ||
            fault.step == PosixFaults::eNoSpace)
            armed += ":" + std::to_string(fault.bytes);
        const ToolRun run = RunTool("set " + mFile + " volume float 0.75", "VELMORA_FAULT=" + armed);
        // RunTool gives -1 for a process ended by a signal, so 1 shows that the tool met the fault
        // and exited by itself.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.Lines(), 1) << run.out;
        EXPECT_NE(run.out.find("the file is unchanged"), std::string::npos) << run.out;
        ExpectUnchanged();
    }
}

// Kills the command at step 0, then 1, and so on, until the number lies beyond its last step and
// the run completes. After each kill the file must be wholly old or wholly new.
TEST_F(PropToolSafetyTest, AKillAtAnyStepLeavesTheOldOrTheNewFileAndTheNextRunLeavesNoTemporary)
{
    // The file as the command makes it, from a copy of the same bytes.
    TempDir copy;
    // Made from the same bytes by the same command, so the result can be compared exactly with the
    // file after each run.
    const std::string other = copy.WriteFile("prefs.prop", mBefore);
    ASSERT_EQ(RunTool("set " + other + " volume float 0.75").status, 0);
    const std::string after = TempDir::ReadFile(other);

    bool completed = false;
    // The bound of 200 ends the loop if no run ever completes; the check after the loop then
    // fails.
    for (int step = 0; step < 200 && !completed; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        const std::string target = mDir / "prefs.prop";
        const ToolRun run =
            RunTool("set " + target + " volume float 0.75", "VELMORA_FAULT=kill:" + std::to_string(step));
        completed = run.status == 0;
        const std::string now = TempDir::ReadFile(target);
        EXPECT_TRUE(now == mBefore || now == after);
        if (completed) {
            EXPECT_TRUE(now == after);
            // Completing at step 3 or later means steps 0, 1 and 2 were really killed. If the
            // fault setting had no effect, step 0 would complete and the test would prove nothing.
            EXPECT_GT(step, 2);
        } else {
            // -1 means ended by a signal; a tool that noticed the fault and exited with an error
            // would give its own code.
            EXPECT_EQ(run.status, -1) << run.out;
        }
        // One more normal run of the same command: the new file, nothing else.
        ASSERT_EQ(RunTool("set " + target + " volume float 0.75").status, 0);
        EXPECT_TRUE(TempDir::ReadFile(target) == after);
        // A killed run cannot tidy up after itself, so the normal run that follows must remove
        // whatever it left.
        EXPECT_EQ(FolderNames(mDir.path()), Names{"prefs.prop"});
        // Puts the old bytes back for the next step; otherwise the file would already equal the
        // new one, and the old-or-new check could not fail for a kill that changed nothing.
        // Closing flushes them before the next process reads.
        std::FILE* restore = std::fopen(target.c_str(), "wb");
        ASSERT_NE(restore, nullptr);
        std::fwrite(mBefore.data(), 1, mBefore.size(), restore);
        std::fclose(restore);
    }
    EXPECT_TRUE(completed);
}

} // namespace
