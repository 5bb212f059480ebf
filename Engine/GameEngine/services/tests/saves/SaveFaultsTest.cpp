// A save replaces the previous one only whole: every failing step of the
// write, and a kill at any step, leaves the old save readable and whole, and
// the next save reuses the temporary file a killed one left.

#include <sys/wait.h>
#include <unistd.h>

#include "SaveGameTestSupport.h"
#include "support/WriteFaults.h"

namespace services_test {
namespace {

class SaveFaultsTest : public SaveGameTest {
protected:
    void SetUp() override
    {
        SaveGameTest::SetUp();
        LiveScene("Street.scene", {"Hero"});
        RuntimeSet("alpha.prop", "count", 1);
        CachedImage();
        ASSERT_TRUE(SaveGame::Save("slot", true));
        mBefore = FileBytes("slot.save");
        // The next save differs.
        RuntimeSet("alpha.prop", "count", 2);
        AgentNamed("Hero")->GetNode()->SetLocalPosition(Vector3(3.0f, 0.0f, 0.0f));
    }

    int Count(const std::string& file)
    {
        const SaveFileContents contents = ReadBack(file);
        int count = -1;
        for (const SaveFileContents::StoredSet& stored : contents.mSets)
            stored.mpSet->GetKeyValue<int>(Symbol("count"), count, 1);
        return count;
    }

    // Saves in a child process killed at the write side's step `step`;
    // false when the save ran to its end.
    static bool SaveKilledAt(int step)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            PosixFaults::Arm(PosixFaults::eKill, step);
            const bool saved = SaveGame::Save("slot", true);
            ::_exit(saved ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    std::vector<uint8_t> mBefore;
};

TEST_F(SaveFaultsTest, EveryFailingStepKeepsThePreviousSaveAndLeavesNoTemporary)
{
    for (const velmora_test::WriteFault& fault : velmora_test::AllWriteFaults(int64_t(mBefore.size() / 2))) {
        SCOPED_TRACE(fault.name);
        {
            velmora_test::ScopedWriteFault armed(fault);
            EXPECT_FALSE(SaveGame::Save("slot", true));
        }
        EXPECT_EQ(FileBytes("slot.save"), mBefore);
        EXPECT_EQ(Count("slot.save"), 1);
        EXPECT_EQ(velmora_test::FolderNames(mDir.path()), (std::vector<std::string>{"chapter.lua", "slot.save"}));
    }
    ASSERT_TRUE(SaveGame::Save("slot", true));
    EXPECT_EQ(Count("slot.save"), 2);
}

TEST_F(SaveFaultsTest, AKillAtAnyStepLeavesTheOldOrTheNewSaveAndTheNextSaveReusesItsTemporary)
{
    bool completed = false;
    for (int step = 0; step < 64 && !completed; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        completed = !SaveKilledAt(step);
        const std::vector<uint8_t> now = FileBytes("slot.save");
        const int count = Count("slot.save");
        EXPECT_TRUE(count == 1 || count == 2);
        if (count == 1) {
            EXPECT_EQ(now, mBefore);
        }
        // The next save in this process: the new file, nothing else left.
        ASSERT_TRUE(SaveGame::Save("slot", true));
        EXPECT_EQ(Count("slot.save"), 2);
        EXPECT_EQ(velmora_test::FolderNames(mDir.path()), (std::vector<std::string>{"chapter.lua", "slot.save"}));
        WriteBytes("slot.save", mBefore);
    }
    EXPECT_TRUE(completed);
}

} // namespace
} // namespace services_test
