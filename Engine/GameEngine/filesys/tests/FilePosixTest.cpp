/*
 * Exercises a single file on disk through its opening modes: 1 for writing, 2 for reading, 4 for
 * appending. The tests follow the kept position, the console lines after a failed open, sharing
 * between writers and readers, and retries. Contents are checked on disk after Close, because a
 * file opened with mode 1 and dropped without it leaves the old contents in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "filesys/FilePosix.h"
#include "filesys/FileSysBase.h"
#include "Platform/os/PosixFaults.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

using velmora_test::ConsoleCapture;

namespace {
String Engine(const std::string& posix)
{
    return files_test::EnginePath(posix, false);
}
} // namespace
using velmora_test::ConsoleLine;
using velmora_test::TempDir;

TEST(FilePosixTest, AppendCreatesOrPositionsAtTheEnd)
{
    TempDir dir;
    FilePosix f;
    ASSERT_TRUE(f.Open(Engine(dir / "new.log"), 4, 0));
    EXPECT_EQ(f.GetPosition(), 0);
    EXPECT_TRUE(f.CanWrite());
    f.Close();
    dir.WriteFile("hundred.bin", std::string(100, 'a'));
    ASSERT_TRUE(f.Open(Engine(dir / "HUNDRED.bin"), 4, 0x40));
    // HUNDRED.bin finds the existing hundred.bin, so the position starts at its 100 bytes and the
    // two written bytes bring it to 102.
    EXPECT_EQ(f.GetPosition(), 100);
    EXPECT_TRUE(f.IsFlag40Set());
    EXPECT_EQ(f.Write("zz", 2), 2);
    EXPECT_EQ(f.GetPosition(), 102);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(TempDir::ReadFile(dir / "hundred.bin"), std::string(100, 'a') + "zz");
}

TEST(FilePosixTest, MissingFilePrintsThreeLines)
{
    ConsoleCapture capture;
    TempDir dir;
    FilePosix f;
    const String name = Engine(dir / "absent.txt");
    EXPECT_FALSE(f.Open(name, 2, 0));
    EXPECT_EQ(capture.Lines(),
              (std::vector<ConsoleLine>{
                  {0, "", "FileWin32::Open"},
                  {0, "", "WINDOWS ERROR: (2)No such file or directory"},
                  {0, "FileSystem", "FileWin32::Open:Failed to open \"" + (dir / "absent.txt") + "\""}}));
    char buffer[4];
    // After a failed open the object can still be called: reads give 0, the size is -1 and Close
    // reports false.
    EXPECT_EQ(f.Read(buffer, 4), 0);
    EXPECT_EQ(f.GetPosition(), 0);
    EXPECT_EQ(f.GetSize(), -1);
    EXPECT_FALSE(f.Close());
    // 3 is not accepted as a mode, although 1, 2 and 4 are.
    EXPECT_FALSE(f.Open(Engine(dir / "x"), 3, 0));
}

TEST(FilePosixTest, AFailedOpenForWritingSaysWhatTheSystemSaid)
{
    ConsoleCapture capture;
    TempDir dir;
    FilePosix f;
    // The system's own words for the error, never those of another platform
    // that happen to share its number (30: "cannot read from the device").
    PosixFaults::Arm(PosixFaults::eOpen);
    EXPECT_FALSE(f.Open(Engine(dir / "new.txt"), 1, 0));
    // The armed fault is lifted at once so that it cannot reach later opens.
    PosixFaults::Reset();
    EXPECT_EQ(capture.Lines(), (std::vector<ConsoleLine>{
                                   {0, "", "FileWin32::Open"},
                                   {0, "", "WINDOWS ERROR: (30)Input/output error"},
                                   {0, "FileSystem", "FileWin32::Open:Failed to open \"" + (dir / "new.txt") + "\""}}));
}

TEST(FilePosixTest, SeekToTheKeptPositionMakesNoSystemCall)
{
    TempDir dir;
    dir.WriteFile("f.bin", std::string(50, 'x'));
    FilePosix f;
    ASSERT_TRUE(f.Open(Engine(dir / "f.bin"), 2, 0));
    EXPECT_EQ(f.Seek(10, 0), 10);
    EXPECT_EQ(f.Seek(10, 0), 10);
    // The first seek moves from 0 to 10 with one system call; the second already stands there and
    // makes none.
    EXPECT_EQ(f.GetSystemSeekCount(), 1);
    f.Seek(0, 1);
    f.Seek(0, 1);
    // Relative seeks skip that shortcut: even with an offset of 0 both go to the system, which
    // brings the count from 1 to 3.
    EXPECT_EQ(f.GetSystemSeekCount(), 3);
    // With 50 bytes in the file, -5 from the end gives 45. Zip entries count the other way and
    // take a positive offset to go back.
    EXPECT_EQ(f.Seek(-5, 2), 45); // the system's rule: size + offset
    f.Seek(0, 0);
    char buffer[64];
    EXPECT_EQ(f.Read(buffer, 64), 50);
    EXPECT_EQ(f.GetPosition(), 50);
    EXPECT_EQ(f.GetSize(), 50);
}

TEST(FilePosixTest, ReadersAreRefusedWhileAWriterHasTheFile)
{
    TempDir dir;
    dir.WriteFile("shared.bin", "old");
    FilePosix writer, reader, second;
    ASSERT_TRUE(writer.Open(Engine(dir / "shared.bin"), 1, 0));
    // The writer is still open, so the reader is turned away; once it has closed, two readers may
    // share the file.
    EXPECT_FALSE(reader.Open(Engine(dir / "shared.bin"), 2, 0));
    writer.Write("new!", 4);
    EXPECT_TRUE(writer.Close());
    ASSERT_TRUE(reader.Open(Engine(dir / "shared.bin"), 2, 0));
    EXPECT_TRUE(second.Open(Engine(dir / "shared.bin"), 2, 0));
    char buffer[8] = {};
    reader.Read(buffer, 8);
    EXPECT_STREQ(buffer, "new!");
}

TEST(FilePosixTest, RetriesAreBoundedForLastingMediaErrors)
{
    FileSysBase fs;
    TempDir dir;
    FilePosix f;
    // Flag 0x2 asks for retries; the missing folder is a lasting "path not found".
    EXPECT_FALSE(f.Open(Engine(dir / "no/such/file"), 2, 0x2));
    EXPECT_TRUE(f.RetriesOnMediaErrors());
    // The question takes no argument, so it is asked right after the failed open, before another
    // file call.
    EXPECT_TRUE(fs.IsRetryableError());
    EXPECT_TRUE(f.ShouldRetryOpen());
}

TEST(FilePosixTest, UnclosedWriteIsDropped)
{
    TempDir dir;
    dir.WriteFile("keep.bin", "keep");
    {
        // The inner block destroys the file without Close, so the write must be thrown away and
        // "keep" must survive.
        FilePosix f;
        ASSERT_TRUE(f.Open(Engine(dir / "keep.bin"), 1, 0));
        f.Write("lost", 4);
    }
    EXPECT_EQ(TempDir::ReadFile(dir / "keep.bin"), "keep");
}
