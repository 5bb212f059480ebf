/*
 * Reads members of one open archive from several threads at once and compares what arrives with
 * the expected files named in the manifest. The expected bytes are loaded and grouped by archive
 * before a thread starts, so the threads share only the open archive and data they do not change.
 * Each thread counts its failures on its own, and the counts are checked after the threads are
 * joined.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveTestData.h"
#include "filesys/FileInterface.h"
#include "filesys/KVArchive.h"

using archive_test::GeneratedDir;
using archive_test::GetManifest;
using archive_test::ReadAll;

namespace {

// Threads that share one open archive read its members at once, each through
// files of its own: the shared file, chunk cache and decode buffer must give
// every reader its own bytes (ThreadSanitizer checks the sharing in CI).
TEST(KVArchiveParallelReadTest, ThreadsReadingOneArchiveEachGetTheirOwnBytes)
{
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> byArchive;
    for (const auto& m : GetManifest().members)
        byArchive[m.archive].emplace_back(m.name, ReadAll(m.expectPath));
    ASSERT_FALSE(byArchive.empty());
    int shared = 0;
    for (const auto& [name, members] : byArchive) {
        // With a single member the threads could not be reading different members at the same
        // moment.
        if (members.size() < 2)
            continue;
        ++shared;
        SCOPED_TRACE(name);
        KVArchive archive;
        archive.Open(String(GeneratedDir() + "/" + name));
        constexpr int kThreads = 4;
        // One slot per thread, sized before the threads start: no two threads write the same int,
        // so no lock is needed.
        std::vector<int> mismatches(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                std::mt19937 rng(unsigned(t + 1));
                for (int round = 0; round < 6; ++round) {
                    // Each thread starts one member further on. With three members thread 0 reads
                    // 0, 1, 2, 0, 1, 2 while thread 1 reads 1, 2, 0, 1, 2, 0.
                    const auto& [member, expected] = members[(size_t(t) + size_t(round)) % members.size()];
                    FileInterface* file = archive.OpenFile(String(member), FileInterface::eModeRead);
                    if (!file || file->GetSize() != int(expected.size())) {
                        ++mismatches[size_t(t)];
                        if (file)
                            file->Close();
                        continue;
                    }
                    // An empty member is read as 0 bytes at 0, since a remainder by zero is
                    // undefined.
                    const int at = expected.empty() ? 0 : int(rng() % expected.size());
                    const int count = int(expected.size()) - at;
                    std::string part(size_t(count), '\0');
                    file->Seek(at, 0);
                    if (file->Read(part.data(), count) != count ||
                        expected.compare(size_t(at), size_t(count), part) != 0)
                        ++mismatches[size_t(t)];
                    file->Close();
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
    }
    // Without this the test would pass when no archive has two members.
    EXPECT_GT(shared, 0);
}

} // namespace
