/*
 * Opens archives from the generated test data and checks how they answer: the bytes of their
 * members, the refusal of malformed files, the choice among duplicate names, the search through a
 * parent, and the access log. An archive is opened first, then read through a member file or
 * ReadMember, and the result is compared with the archive's expected files or with fixed values.
 * Messages are checked through a ConsoleCapture, which has to be created before the call that
 * prints them. Where it is created later than the open, that is to keep the opening's output out
 * of the text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>

#include "ArchiveTestData.h"
#include "core/seams/ShellSeam.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "filesys/KVArchive_File.h"
#include "Platform/os/PosixFileSystem.h"
#include "support/ConsoleCapture.h"
#include "support/MallocCount.h"

using archive_test::GeneratedDir;
using archive_test::GetManifest;
using archive_test::ReadAll;
using archive_test::ReadMember;
using velmora_test::ConsoleCapture;

namespace {

// Does not check that the archive opened, so tests of refused archives can use it too; a caller
// that needs a loaded archive asserts that itself.
std::unique_ptr<KVArchive> OpenGenerated(const std::string& name)
{
    auto archive = std::make_unique<KVArchive>();
    archive->Open(String(GeneratedDir() + "/" + name));
    return archive;
}

TEST(KVArchiveReader, EveryGeneratedArchiveReadsByteForByteAtRandomRanges)
{
    const auto& manifest = GetManifest();
    // Guards against a manifest that lists next to nothing, which would let the loop below pass
    // without testing much.
    ASSERT_GE(manifest.good.size(), 30u);
    // The fixed seed gives the same ranges on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (const auto& m : manifest.members) {
        SCOPED_TRACE(m.archive + " " + m.name);
        auto archive = OpenGenerated(m.archive);
        const std::string expected = ReadAll(m.expectPath);
        // Mixed case: lookups fold the name they are asked for.
        std::string asked = m.name;
        std::transform(asked.begin(), asked.end(), asked.begin(), ::toupper);
        FileInterface* file = archive->OpenFile(String(asked), FileInterface::eModeRead);
        ASSERT_NE(file, nullptr);
        // The open file keeps the name as it was asked for, in upper case here, although the
        // lookup ignored the case.
        EXPECT_EQ(std::string(file->GetName().c_str()), asked);
        ASSERT_EQ(file->GetSize(), int(expected.size()));
        std::string whole(expected.size(), '\0');
        EXPECT_EQ(file->Read(whole.data(), int(whole.size())), int(whole.size()));
        EXPECT_TRUE(whole == expected);
        // An empty member skips the rounds, because the remainder by its size would divide by
        // zero.
        for (int round = 0; round < 20 && !expected.empty(); ++round) {
            const int at = int(rng() % expected.size());
            // Lets a read run past the end by up to 50 bytes. With 100 bytes left the count is
            // between 1 and 150, so both full and cut-off reads occur; 20000 is the largest count.
            const int count = int(rng() % std::min<size_t>(expected.size() - size_t(at) + 50, 20000)) + 1;
            file->Seek(at, 0);
            std::string part(size_t(count), '\0');
            const int got = file->Read(part.data(), count);
            const int want = std::min<int>(count, int(expected.size()) - at);
            ASSERT_EQ(got, want);
            ASSERT_TRUE(part.compare(0, size_t(got), expected, size_t(at), size_t(got)) == 0) << "at " << at;
            // The position moves by the bytes delivered, not by the bytes asked for.
            EXPECT_EQ(file->GetPosition(), at + got);
        }
        file->Close();
    }
}

TEST(KVArchiveReader, HeaderlessEmptyArchiveHasNoFilesAndDataAfterTheWord)
{
    auto archive = OpenGenerated("v0_raw_plain.kvarch");
    EXPECT_TRUE(archive->GetFileTable().empty());
    EXPECT_EQ(archive->GetDataBase(), 4);
}

TEST(KVArchiveReader, EveryCorruptArchiveIsRejectedWithOneLine)
{
    for (const auto& name : GetManifest().bad) {
        SCOPED_TRACE(name);
        // A new capture for each archive, so the single line counted below belongs to this archive
        // alone.
        ConsoleCapture cap;
        auto archive = OpenGenerated(name);
        EXPECT_TRUE(archive->GetFileTable().empty());
        EXPECT_EQ(cap.Lines().size(), 1u) << cap.Text();
        // A refused archive can still be asked for a file and answers null.
        EXPECT_EQ(archive->OpenFile("one.txt", FileInterface::eModeRead), nullptr);
    }
}

TEST(KVArchiveReader, SizeClaimsAreCheckedBeforeAnythingIsAllocated)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    ASSERT_TRUE(velmora_test::CanCountMallocs());
#else
    GTEST_SKIP() << "allocation sizes are seen only in sanitizer builds";
#endif
    // 708 bytes claiming a 256 MB table; 100 KB of deflate data claiming 96 MB.
    for (const char* name : {"bad_table_claim.kvarch", "bad_table_inflate_claim.kvarch"}) {
        SCOPED_TRACE(name);
        ConsoleCapture cap;
        std::unique_ptr<KVArchive> archive;
        size_t largest = 0;
        {
            // Only the opening is counted. The largest size is read inside this scope, while the
            // counter still exists.
            velmora_test::MallocCount count;
            archive = OpenGenerated(name);
            largest = count.Largest();
        }
        EXPECT_FALSE(archive->IsLoaded());
        EXPECT_EQ(archive->GetRejectCause(), KVArchive::eRejectedDamaged);
        // The limit is 1 MiB, far below both claimed sizes. An allocation made from the claim
        // before checking it would exceed the limit, while the real input of at most about 100 KB
        // leaves room below it.
        EXPECT_LT(largest, size_t(1) << 20);
    }
}

TEST(KVArchiveReader, AnEmptyChunkFailsOnlyTheReadsThatTouchIt)
{
    ConsoleCapture cap;
    auto archive = OpenGenerated("empty_chunk.kvarch");
    ASSERT_TRUE(archive->IsLoaded()) << cap.Text();
    EXPECT_EQ(archive->GetChunkSizes().front(), 0u);
    // This member is read before and after the failing one, which shows that the empty chunk
    // neither blocks the other data at first nor spoils it afterwards.
    EXPECT_EQ(ReadMember(*archive, "second.txt"), ReadAll(GeneratedDir() + "/empty_chunk.kvarch.expect/second.txt"));
    EXPECT_EQ(ReadMember(*archive, "first.txt"), "<short>");
    EXPECT_NE(cap.Text().find("a data chunk is damaged"), std::string::npos) << cap.Text();
    // The chunk that failed is not cached; the others still read afterwards.
    EXPECT_FALSE(archive->IsChunkCached(0));
    EXPECT_EQ(ReadMember(*archive, "second.txt").size(), 9000u);
}

TEST(KVArchiveReader, RawArchivesKeepWhateverChunkSizeTheyHold)
{
    // The second value is the chunk size the archive must report: 0 and -1 would be useless for
    // cutting data into chunks, but a raw archive is not chunked, so it loads and hands the field
    // back as stored.
    for (const auto& [name, kb] : {std::pair<const char*, int>{"raw_kb0.kvarch", 0}, {"raw_kb_huge.kvarch", -1}}) {
        SCOPED_TRACE(name);
        auto archive = OpenGenerated(name);
        ASSERT_TRUE(archive->IsLoaded());
        EXPECT_FALSE(archive->IsChunked());
        EXPECT_EQ(archive->GetChunkSizeKB(), kb);
        EXPECT_EQ(ReadMember(*archive, "kept.txt").size(), 1500u);
    }
    // In a chunked archive the same field is checked.
    ConsoleCapture cap;
    EXPECT_FALSE(OpenGenerated("bad_chunk_kb.kvarch")->IsLoaded());
    EXPECT_NE(cap.Text().find("bad chunk size"), std::string::npos) << cap.Text();
}

TEST(KVArchiveReader, CrcMismatchPrintsTheKeyLine)
{
    ConsoleCapture cap;
    auto archive = OpenGenerated("bad_crc.kvarch");
    const std::string expected =
        "KVArchive '" + GeneratedDir() + "/bad_crc.kvarch' failed CRC test, check your encryption key!\n";
    // Comparing the whole text also proves that nothing else is printed.
    EXPECT_EQ(cap.Text(), expected);
}

TEST(KVArchiveReader, DamagedChunkAnswersZeroWithALineAndIsNotCached)
{
    auto archive = OpenGenerated("damaged_chunk.kvarch");
    ASSERT_EQ(archive->GetFileTable().size(), 1u);
    FileInterface* file = archive->OpenFile("chunks.txt", FileInterface::eModeRead);
    ASSERT_NE(file, nullptr);
    std::string buffer(100, 'x');
    // Created after the opening, so the text holds only what the read prints.
    ConsoleCapture cap;
    EXPECT_EQ(file->Read(buffer.data(), 100), 0);
    // A failed read leaves the position where it was, so the caller has to seek to get past the
    // damaged chunk, as done below.
    EXPECT_EQ(file->GetPosition(), 0);
    EXPECT_NE(cap.Text().find("a data chunk is damaged"), std::string::npos) << cap.Text();
    EXPECT_FALSE(archive->IsChunkCached(0));
    // The second chunk is sound.
    file->Seek(5000, 0);
    EXPECT_EQ(file->Read(buffer.data(), 100), 100);
    file->Close();
}

TEST(KVArchiveReader, MissingFileLine)
{
    ConsoleCapture cap;
    KVArchive archive;
    archive.Open(String(GeneratedDir() + "/nope.kvarch"));
    EXPECT_NE(cap.Text().find("Failed to open archive: \"" + GeneratedDir() + "/nope.kvarch\".\n"), std::string::npos)
        << cap.Text();
}

TEST(KVArchiveReader, NearestCopyOfADuplicateName)
{
    auto archive = OpenGenerated("dupes.kvarch");
    EXPECT_EQ(archive->GetFileTable().count("dup.txt"), 3u);
    const int base = archive->GetDataBase();
    // Positions are relative to the data base, and the copies start at 0, 5000 and 9000. From 6000
    // the copy at 5000 is 1000 away and the one at 9000 is 3000 away, so 5000 wins. From 8000 the
    // distances are 3000 and 1000, so 9000 wins. From 7000 both are 2000 away, and the earlier
    // copy is expected.
    struct Case {
        int at;
        int expectOffset;
    } cases[] = {{6000, 5000}, {7000, 5000}, {8000, 9000}, {0, 0}};
    for (const Case& c : cases) {
        // The choice depends on the archive's current data position, so it is set before each
        // open. SeekData and GetOffset both count from the start of the archive, hence the base is
        // added here and subtracted below.
        archive->SeekData(base + c.at, 0);
        auto* file = static_cast<KVArchive_File*>(archive->OpenFile("DUP.TXT", FileInterface::eModeRead));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetOffset() - base, c.expectOffset) << c.at;
        file->Close();
    }
}

TEST(KVArchiveReader, MemberSeekAndReadEdges)
{
    auto archive = OpenGenerated("v9_raw_plain.kvarch");
    FileInterface* file = archive->OpenFile("mid.txt", FileInterface::eModeRead);
    ASSERT_NE(file, nullptr);
    // With origin 2 a positive offset counts back from the end, so 10 gives 8990. Seek returns the
    // new position.
    EXPECT_EQ(file->Seek(10, 2), 9000 - 10);
    // Seeking past the end is allowed and the position is kept; it is the next read that delivers
    // nothing.
    EXPECT_EQ(file->Seek(20000, 0), 20000);
    char b[50];
    EXPECT_EQ(file->Read(b, 50), 0);
    file->Seek(8980, 0);
    // From 8980 only 20 of the 50 bytes asked for are left in the 9000-byte member.
    EXPECT_EQ(file->Read(b, 50), 20);
    EXPECT_EQ(file->GetPosition(), 9000);
    EXPECT_EQ(file->Write(b, 5), 0);
    EXPECT_EQ(archive->OpenFile("mid.txt", FileInterface::eModeWrite), nullptr);
    // The clone takes over the current position and is closed separately from the file it came
    // from.
    FileInterface* clone = file->Clone();
    EXPECT_EQ(clone->GetPosition(), 9000);
    clone->Close();
    file->Close();
}

TEST(KVArchiveReader, GlobalArchiveBecomesParentBySuffix)
{
    ConsoleCapture cap;
    auto global = OpenGenerated("global_x.kvarch");
    // Has to come before the child is opened, because an archive looks for its global parent while
    // opening. Here the child gets its parent without a call to SetParent.
    global->SetGlobal(true);
    auto child = OpenGenerated("data_x.kvarch");
    auto plain = OpenGenerated("dupes.kvarch");
    EXPECT_EQ(child->GetParent(), global.get());
    // The name dupes.kvarch does not end in _x.kvarch, so this archive stays without a parent.
    EXPECT_EQ(plain->GetParent(), nullptr);
    EXPECT_NE(cap.Text().find("Checking global archive with suffix _x.kvarch...\nMatch! Setting as parent...\n"),
              std::string::npos)
        << cap.Text();

    // A miss in the child continues in the parent.
    EXPECT_EQ(ReadMember(*child, "Shared.lua").size(), 777u);
    // The answer is the child that was asked, even though the member lies in its parent.
    // GetFilePaths below gives the parent's path for the same name.
    EXPECT_EQ(child->FindDirectoryContaining("shared.lua"), child.get());
    EXPECT_EQ(child->FindDirectoryContaining("nothing.here"), nullptr);
    std::map<String, String> paths;
    child->GetFilePaths(paths, "*");
    // Checked before the lookups below, since operator[] on a map would add a missing name and
    // change the count.
    EXPECT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[String("shared.lua")], global->GetPath() + "shared.lua");
    EXPECT_EQ(paths[String("child.txt")], child->GetPath() + "child.txt");

    // The search goes on into the parent after the child's last entry.
    std::vector<std::string> found;
    for (String n = child->FindFirstFile("*.txt"); !n.empty(); n = child->FindNextFile("*.txt"))
        found.push_back(n.c_str());
    EXPECT_EQ(found, (std::vector<std::string>{"child.txt", "only_global.txt"}));
    // CompleteName writes the stored spelling back into its argument.
    String name("SHARED.LUA");
    EXPECT_TRUE(child->CompleteName(name));
    EXPECT_EQ(std::string(name.c_str()), "shared.lua");

    // An archive without entries answers the empty text, even with a parent.
    KVArchive empty;
    empty.SetParent(global.get());
    EXPECT_TRUE(empty.FindFirstFile("*").empty());
    // Locals are destroyed in reverse order, so the global archive outlives both archives that
    // were given it as their parent.
    child->SetParent(nullptr);
}

TEST(KVArchiveReader, DisabledArchiveAnswersNothing)
{
    auto archive = OpenGenerated("v9_raw_plain.kvarch");
    archive->SetDisabled(true, false, String());
    EXPECT_EQ(archive->OpenFile("a.lua", FileInterface::eModeRead), nullptr);
    EXPECT_EQ(archive->FindDirectoryContaining("a.lua"), nullptr);
    EXPECT_TRUE(archive->FindFirstFile("*").empty());
    // Enabling is enough to bring the members back; the archive is not opened again.
    archive->SetDisabled(false, false, String());
    EXPECT_NE(archive->FindDirectoryContaining("a.lua"), nullptr);
}

TEST(KVArchiveReader, MemoryArchiveIsCopied)
{
    velmora_test::TempDir dir;
    const std::string src = ReadAll(GeneratedDir() + "/v9_chunk_enc.kvarch");
    // The same bytes are stored under a name ending in MEM. Opening that file has to report the
    // copy and leave a memory file behind the archive.
    const std::string path = dir.WriteFile("stuffMEM.kvarch", src);
    ConsoleCapture cap;
    KVArchive archive;
    archive.Open(String(path));
    EXPECT_NE(cap.Text().find("Copying \"stuffMEM.kvarch\" to memory.\n"), std::string::npos);
    ASSERT_NE(archive.GetArchiveFile(), nullptr);
    EXPECT_TRUE(archive.GetArchiveFile()->IsMemoryFile());
    EXPECT_EQ(ReadMember(archive, "a.lua"), ReadAll(GeneratedDir() + "/v9_chunk_enc.kvarch.expect/a.lua"));
}

// Opening a memory-backed archive again reads its file again from the start:
// the copy is made anew and the members stay readable.
TEST(KVArchiveReader, MemoryArchiveOpensAgain)
{
    velmora_test::TempDir dir;
    const std::string src = ReadAll(GeneratedDir() + "/v9_chunk_enc.kvarch");
    const std::string path = dir.WriteFile("stuffMEM.kvarch", src);
    KVArchive archive;
    archive.Open(String(path));
    ASSERT_TRUE(archive.IsLoaded());
    // Starts after the first opening, so the copy line found below can only come from the second.
    ConsoleCapture cap;
    archive.Open(String(path));
    EXPECT_EQ(cap.Text().find("Failed to open archive"), std::string::npos) << cap.Text();
    EXPECT_NE(cap.Text().find("Copying \"stuffMEM.kvarch\" to memory.\n"), std::string::npos);
    EXPECT_TRUE(archive.IsLoaded());
    ASSERT_NE(archive.GetArchiveFile(), nullptr);
    EXPECT_TRUE(archive.GetArchiveFile()->IsMemoryFile());
    EXPECT_EQ(ReadMember(archive, "a.lua"), ReadAll(GeneratedDir() + "/v9_chunk_enc.kvarch.expect/a.lua"));
}

// Lives outside the test because the local BusyLog struct cannot use the test's local variables.
// The test clears it before use.
std::vector<bool> gBusyCalls;

// While the access log is open, every member the archive opens is written to
// it by the name asked for; the log sits in location 4, named after the
// archive and numbered per log, and is made while the engine is marked busy.
TEST(KVArchiveReader, AccessLogListsEveryOpenedName)
{
    velmora_test::TempDir dir;
    dir.WriteFile("tools/.keep", "");
    FileSysBase fileSys;
    DirectoryPosix tools;
    tools.Init(String(PosixFileSystem::ToEngineFolder(dir / "tools")), false, 0);
    // The log is written to the tool location, so a directory has to be set there before the log
    // is started.
    fileSys.SetLocation(FileSysBase::eToolLocation, &tools);
    gBusyCalls.clear();
    struct BusyLog : ShellSeam {
        void GameEngineSetBusy(bool busy) override { gBusyCalls.push_back(busy); }
    } busyLog;
    // Declared after busyLog, so it is destroyed first, while the object it points to still
    // exists.
    ScopedSeam<ShellSeam> install(&busyLog);

    auto archive = OpenGenerated("v9_raw_plain.kvarch");
    EXPECT_FALSE(archive->IsAccessLogOpen());
    ReadMember(*archive, "a.lua"); // before the log: not listed
    ASSERT_TRUE(archive->StartAccessLog());
    // The busy mark is already taken back when StartAccessLog returns.
    EXPECT_EQ(gBusyCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(ReadMember(*archive, "A.LUA"), ReadAll(GeneratedDir() + "/v9_raw_plain.kvarch.expect/a.lua"));
    ReadMember(*archive, "a.lua");
    EXPECT_EQ(ReadMember(*archive, "missing.lua"), "<missing>");
    archive->StopAccessLog();
    EXPECT_FALSE(archive->IsAccessLogOpen());
    ReadMember(*archive, "a.lua");
    // Only successful opens between start and stop are listed: missing.lua left no line, nor did
    // the reads before and after the log.
    EXPECT_EQ(ReadAll(dir / "tools/v9_raw_plain_1.txt"), "A.LUA\na.lua\n");

    ASSERT_TRUE(archive->StartAccessLog());
    ReadMember(*archive, "a.lua");
    archive.reset(); // the archive's end closes its log
    EXPECT_EQ(ReadAll(dir / "tools/v9_raw_plain_2.txt"), "a.lua\n");
}

TEST(KVArchiveReader, DumpContentsListsEachOffsetOnce)
{
    auto archive = OpenGenerated("dupes.kvarch");
    ConsoleCapture cap;
    archive->DumpContents();
    // Entries come in order of offset. The three copies of dup.txt start at different offsets, so
    // each gets its own pair of lines.
    const std::string expected = "ARCHIVE DUMP\noffset: 0\nsize: 500\noffset: 600\nsize: 4000\noffset: 5000\n"
                                 "size: 500\noffset: 9000\nsize: 500\nTotal DataSize = " +
                                 std::to_string(archive->GetDataSize()) + "\n";
    EXPECT_EQ(cap.Text(), expected);
}

TEST(KVArchiveReader, RandomGarbageNeverCrashes)
{
    velmora_test::TempDir dir;
    // A fixed seed, so the same 60 damaged archives are made on each run.
    std::mt19937 rng(3);
    const std::string good = ReadAll(GeneratedDir() + "/v9_chunk_enc.kvarch");
    for (int round = 0; round < 60; ++round) {
        std::string bytes = good;
        // Up to four bytes within the first 200 are overwritten; a position may be drawn twice.
        for (int k = 0; k < 4; ++k)
            bytes[rng() % 200] = char(rng());
        const std::string path = dir.WriteFile("g.kvarch", bytes);
        ConsoleCapture cap;
        KVArchive archive;
        archive.Open(String(path));
        // A refused archive has an empty table, so this loop does work only for damage that still
        // lets the archive load.
        for (const auto& [name, info] : archive.GetFileTable()) {
            FileInterface* file = archive.OpenFile(String(name), FileInterface::eModeRead);
            // A damaged entry may claim a very large size, so the buffer is held to 300000 bytes.
            // What the read returns does not matter here.
            std::string buffer(size_t(std::min(file->GetSize(), 300000)), '\0');
            file->Read(buffer.data(), int(buffer.size()));
            file->Close();
        }
    }
}

} // namespace
