/*
 * Tests raw deflate decompression, first by direct calls and then as jobs spread over worker
 * threads. The helpers make repeatable data and compress it with zlib, so every inflated result
 * can be compared with its source. A job set is used in a fixed order: Begin states the batch
 * size, jobs are added or completed by hand, and Wait blocks until the submitted ones are done and
 * reports whether all succeeded. The last test destroys the manager while a set is still in use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>
#include <zlib.h>

#include "core/codec/InflateRaw.h"
#include "core/thread/JobManager_Async.h"

namespace {

// The same seed gives the same bytes on every run, so a failure can be repeated.
std::vector<uint8_t> MakeData(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> data(size);
    // Compressible but not trivial: runs of a few random letters.
    for (size_t i = 0; i < size;) {
        uint8_t letter = static_cast<uint8_t>('a' + random() % 8);
        size_t run = 1 + random() % 12;
        // The second condition cuts the last run short so that it ends exactly at size.
        for (size_t j = 0; j < run && i < size; ++j)
            data[i++] = letter;
    }
    return data;
}

std::vector<uint8_t> DeflateRaw(const std::vector<uint8_t>& data)
{
    z_stream stream{};
    // Negative window bits make zlib write a raw stream without header or checksum, the form
    // InflateRaw reads. EXPECT is used because ASSERT cannot appear in a function that returns a
    // value.
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound depends on the stream's settings, so it is taken after initialization. It leaves
    // enough room for one deflate call to finish the stream.
    std::vector<uint8_t> out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Owns the buffers that jobs reach through raw pointers, so it must outlive the wait. Each chunk
// has its own seed, which exposes output written to the wrong place, and the zero-filled outputs
// cannot pass for data made of letters.
struct Chunks {
    std::vector<std::vector<uint8_t>> mPlain, mPacked, mOut;
    Chunks(int count, size_t size)
    {
        for (int i = 0; i < count; ++i) {
            mPlain.push_back(MakeData(size, static_cast<uint32_t>(i + 1)));
            mPacked.push_back(DeflateRaw(mPlain.back()));
            mOut.emplace_back(size, 0);
        }
    }
};

} // namespace

TEST(InflateRawTest, ResultsForWholeTruncatedCorruptAndOversizeStreams)
{
    std::vector<uint8_t> plain = MakeData(5000, 3);
    std::vector<uint8_t> packed = DeflateRaw(plain);
    std::vector<uint8_t> out(plain.size());

    // The length is the capacity on entry and the number of bytes written on return, so it is set
    // again before each call that depends on it.
    uint32_t length = static_cast<uint32_t>(out.size());
    EXPECT_EQ(InflateRaw(out.data(), &length, packed.data(), static_cast<uint32_t>(packed.size())), Z_OK);
    EXPECT_EQ(length, plain.size());
    EXPECT_EQ(out, plain);

    length = static_cast<uint32_t>(out.size());
    // Input that ends too early is reported as a data error; the buffer error is kept for a
    // destination that is too small.
    EXPECT_EQ(InflateRaw(out.data(), &length, packed.data(), static_cast<uint32_t>(packed.size() / 2)), Z_DATA_ERROR);

    length = 100;
    EXPECT_EQ(InflateRaw(out.data(), &length, packed.data(), static_cast<uint32_t>(packed.size())), Z_BUF_ERROR);
    EXPECT_EQ(length, 100u);

    // The first three bits are all ones, which announces a final block of the reserved type 3, so
    // decoding fails at once.
    std::vector<uint8_t> garbage(64, 0xFF);
    length = static_cast<uint32_t>(out.size());
    EXPECT_EQ(InflateRaw(out.data(), &length, garbage.data(), static_cast<uint32_t>(garbage.size())), Z_DATA_ERROR);

    EXPECT_EQ(InflateRaw(out.data(), nullptr, packed.data(), 4), Z_STREAM_ERROR);
    length = 10;
    EXPECT_EQ(InflateRaw(nullptr, &length, packed.data(), 4), Z_STREAM_ERROR);
}

TEST(JobManagerTest, SixtyFourChunksInflateInParallelToIdenticalBytes)
{
    JobManager_Async manager;
    EXPECT_EQ(manager.GetWorkerCount(), JobManager_Async::GetProcessorCount());
    std::unique_ptr<JobSet> set(manager.CreateJobSet());
    Chunks chunks(64, 16 * 1024);
    // The set is told the batch size before any job is added.
    set->Begin(64);
    for (int i = 0; i < 64; ++i)
        set->AddInflateJob(chunks.mPacked[i].data(), static_cast<uint32_t>(chunks.mPacked[i].size()),
                           chunks.mOut[i].data(), static_cast<uint32_t>(chunks.mOut[i].size()));
    // The outputs belong to the workers until Wait returns, so they are compared only afterwards.
    EXPECT_TRUE(set->Wait());
    EXPECT_FALSE(set->HasFailed());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(chunks.mOut[i], chunks.mPlain[i]) << "chunk " << i;
}

TEST(JobManagerTest, TruncatedOrShortChunkMakesTheSetFail)
{
    JobManager_Async manager(2);
    std::unique_ptr<JobSet> set(manager.CreateJobSet());
    Chunks chunks(4, 4096);
    set->Begin(4);
    set->AddInflateJob(chunks.mPacked[0].data(), static_cast<uint32_t>(chunks.mPacked[0].size()), chunks.mOut[0].data(),
                       4096);
    // Truncated source.
    set->AddInflateJob(chunks.mPacked[1].data(), static_cast<uint32_t>(chunks.mPacked[1].size() - 5),
                       chunks.mOut[1].data(), 4096);
    // Whole stream, but it fills less than the destination.
    std::vector<uint8_t> big(8192);
    // The stream is valid but yields 4096 bytes for a destination of 8192, and a job must fill its
    // destination exactly.
    set->AddInflateJob(chunks.mPacked[2].data(), static_cast<uint32_t>(chunks.mPacked[2].size()), big.data(), 8192);
    // Takes the fourth place in the batch without any data to inflate. Of the four jobs, only the
    // truncated and the short one count as failed.
    set->CompleteJob();
    EXPECT_FALSE(set->Wait());
    EXPECT_EQ(set->GetFailedCount(), 2);
    EXPECT_EQ(chunks.mOut[0], chunks.mPlain[0]);

    // A new batch starts clean.
    set->Begin(1);
    set->AddInflateJob(chunks.mPacked[3].data(), static_cast<uint32_t>(chunks.mPacked[3].size()), chunks.mOut[3].data(),
                       4096);
    EXPECT_TRUE(set->Wait());
    EXPECT_EQ(chunks.mOut[3], chunks.mPlain[3]);
}

TEST(JobManagerTest, EmptyAndAllCompletedSetsReturnAtOnce)
{
    JobManager_Async manager(1);
    std::unique_ptr<JobSet> set(manager.CreateJobSet());
    // With no jobs expected, Wait has nothing to block on and reports success.
    set->Begin(0);
    EXPECT_TRUE(set->Wait());
    set->Begin(3);
    set->CompleteJob();
    set->CompleteJob();
    set->CompleteJob();
    EXPECT_TRUE(set->Wait());
    // A job beyond the batch is refused and recorded.
    set->CompleteJob();
    EXPECT_TRUE(set->HasFailed());
}

TEST(JobManagerTest, WaitingHalfwayReturnsWhenTheSubmittedJobsAreDone)
{
    JobManager_Async manager(1);
    EXPECT_EQ(manager.GetWorkerCount(), 1);
    std::unique_ptr<JobSet> set(manager.CreateJobSet());
    Chunks chunks(4, 8192);
    // Four jobs are announced but only two are added before the first Wait, which must not block
    // for the two still to come.
    set->Begin(4);
    for (int i = 0; i < 2; ++i)
        set->AddInflateJob(chunks.mPacked[i].data(), static_cast<uint32_t>(chunks.mPacked[i].size()),
                           chunks.mOut[i].data(), 8192);
    EXPECT_TRUE(set->Wait());
    EXPECT_EQ(chunks.mOut[0], chunks.mPlain[0]);
    EXPECT_EQ(chunks.mOut[1], chunks.mPlain[1]);
    // The same batch continues without another Begin, and these jobs take its two remaining
    // places.
    for (int i = 2; i < 4; ++i)
        set->AddInflateJob(chunks.mPacked[i].data(), static_cast<uint32_t>(chunks.mPacked[i].size()),
                           chunks.mOut[i].data(), 8192);
    EXPECT_TRUE(set->Wait());
    EXPECT_EQ(chunks.mOut[3], chunks.mPlain[3]);
}

TEST(JobManagerTest, JobsDroppedAtShutdownFailAndCompleteTheirSets)
{
    // So many jobs for a single worker make it likely that some are still queued when the manager
    // is destroyed.
    const int count = 300;
    const uint32_t size = 64 * 1024;
    std::vector<uint8_t> plain = MakeData(size, 11);
    std::vector<uint8_t> packed = DeflateRaw(plain);
    std::vector<std::vector<uint8_t>> out(count, std::vector<uint8_t>(size, 0));
    auto manager = std::make_unique<JobManager_Async>(1);
    std::unique_ptr<JobSet> set(manager->CreateJobSet());
    set->Begin(count);
    for (int i = 0; i < count; ++i)
        set->AddInflateJob(packed.data(), static_cast<uint32_t>(packed.size()), out[i].data(), size);
    // The set outlives its manager here, so it must stay usable without it.
    manager.reset();
    // Every job either ran or was counted failed: the wait cannot hang.
    bool allDone = set->Wait();
    // How many jobs run before shutdown varies, so the expected count is taken from the outputs. A
    // dropped job leaves its buffer all zeros, which never equals the plain data.
    int notInflated = 0;
    for (const auto& bytes : out)
        notInflated += bytes != plain;
    EXPECT_EQ(set->GetFailedCount(), notInflated);
    EXPECT_EQ(allDone, notInflated == 0);
    // An orphaned set fails new jobs at once instead of queuing them.
    set->Begin(1);
    set->AddInflateJob(packed.data(), static_cast<uint32_t>(packed.size()), out[0].data(), size);
    EXPECT_FALSE(set->Wait());
}
