/*
 * Tests the registry of render resources and the pass that asks each one to release its device
 * objects. Resources register on construction and leave on destruction, and both can happen while
 * the pass is walking the list; new ones then wait in a pending list until the outermost pass
 * ends. A shared video memory total follows the sizes that resources claim. Counts and totals are
 * compared with a baseline read at the start, as other resources may be registered already.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/resources/Z6RenderResource.h"

namespace {

// A resource that logs its release call and may run a step inside it.
class LoggingResource : public Z6RenderResource {
public:
    // The log is held by reference, so it must outlive the resource; the tests declare it first.
    LoggingResource(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}
    LoggingResource(const LoggingResource& other) = default;
    // Written out because the reference member rules out a default assignment. The log and the
    // release step stay those of the target.
    LoggingResource& operator=(const LoggingResource& other)
    {
        Z6RenderResource::operator=(other);
        mName = other.mName;
        return *this;
    }

    void ReleaseDeviceObjects() override
    {
        // Logged before the step runs, because the step may delete this object; no member is used
        // after it.
        mLog.push_back(mName);
        if (mOnRelease)
            mOnRelease();
    }

    std::vector<std::string>& mLog;
    std::string mName;
    std::function<void()> mOnRelease;
};

// Lists the resources in registry order, which is also the order of the release calls.
std::vector<Z6RenderResource*> Registry()
{
    std::vector<Z6RenderResource*> order;
    for (Z6RenderResource* r = Z6RenderResource::GetFirstResource(); r; r = Z6RenderResource::GetNextResource(r))
        order.push_back(r);
    return order;
}

TEST(Z6RenderResourceTest, AResourceMadeDuringTheReleasePassIsNotCalledAndEndsAtTheTail)
{
    std::vector<std::string> log;
    int baseCount = Z6RenderResource::GetResourceCount();
    auto a = std::make_unique<LoggingResource>(log, "a");
    auto b = std::make_unique<LoggingResource>(log, "b");
    auto c = std::make_unique<LoggingResource>(log, "c");
    std::unique_ptr<LoggingResource> made;
    std::unique_ptr<LoggingResource> madeAndGone;
    b->mOnRelease = [&] {
        // Constructed in the middle of the pass, so it goes to the pending list instead of the one
        // being walked.
        made = std::make_unique<LoggingResource>(log, "made");
        made->SetVramSize(100);
        EXPECT_EQ(Z6RenderResource::GetPendingCount(), 1);
        // Destroyed while still pending: it leaves the pending list.
        madeAndGone = std::make_unique<LoggingResource>(log, "gone");
        madeAndGone.reset();
        EXPECT_EQ(Z6RenderResource::GetPendingCount(), 1);
    };

    Z6RenderResource::ReleaseAllDeviceObjects();

    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Z6RenderResource::GetPendingCount(), 0);
    // a, b, c and made are the four; the one destroyed while pending never joins. This is an
    // ASSERT because the lines below index into the list.
    ASSERT_EQ(Z6RenderResource::GetResourceCount(), baseCount + 4);
    std::vector<Z6RenderResource*> order = Registry();
    EXPECT_EQ(order.back(), made.get());
    EXPECT_EQ(order[order.size() - 2], c.get());

    // The next pass calls it like any other.
    log.clear();
    // Left in place, the step would replace made with a new pending resource in the next pass, and
    // "made" would be missing from the log.
    b->mOnRelease = nullptr;
    Z6RenderResource::ReleaseAllDeviceObjects();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "made"}));
}

TEST(Z6RenderResourceTest, AResourceMayDeleteItselfInsideTheCall)
{
    std::vector<std::string> log;
    auto a = std::make_unique<LoggingResource>(log, "a");
    // A raw pointer, since the release step deletes the object and a smart pointer would delete it
    // again.
    auto* self = new LoggingResource(log, "self");
    auto c = std::make_unique<LoggingResource>(log, "c");
    self->SetVramSize(64);
    // Read after the claim of 64, which the destructor must give back.
    int64_t before = Z6RenderResource::GetVramTotal();
    self->mOnRelease = [self] { delete self; };
    Z6RenderResource::ReleaseAllDeviceObjects();
    // c is still reached although the element before it vanished during its own call.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "self", "c"}));
    EXPECT_EQ(Z6RenderResource::GetVramTotal(), before - 64);
}

TEST(Z6RenderResourceTest, APassInsideAPassLeavesThePendingResourcesToTheOuterOne)
{
    std::vector<std::string> log;
    auto a = std::make_unique<LoggingResource>(log, "a");
    auto b = std::make_unique<LoggingResource>(log, "b");
    std::unique_ptr<LoggingResource> made;
    a->mOnRelease = [&] {
        made = std::make_unique<LoggingResource>(log, "made");
        // Without this the inner pass would run the same step again and nest without end.
        a->mOnRelease = nullptr;
        Z6RenderResource::ReleaseAllDeviceObjects();
    };
    Z6RenderResource::ReleaseAllDeviceObjects();
    // The inner pass ran over a and b; the outer one went on with b; the
    // resource made during both was called by neither.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "b", "b"}));
    EXPECT_EQ(Z6RenderResource::GetPendingCount(), 0);
    EXPECT_EQ(Registry().back(), made.get());
}

TEST(Z6RenderResourceTest, TheVideoMemoryTotalReturnsToItsBaseline)
{
    std::vector<std::string> log;
    int64_t baseline = Z6RenderResource::GetVramTotal();
    {
        LoggingResource a(log, "a");
        a.SetVramSize(1000);
        // Setting a size replaces the earlier claim, so the repeat adds nothing to the total.
        a.SetVramSize(1000);
        EXPECT_EQ(Z6RenderResource::GetVramTotal(), baseline + 1000);
        a.SetVramSize(400);
        a.AddVramSize(100);
        EXPECT_EQ(a.GetVramSize(), 500);
        EXPECT_EQ(Z6RenderResource::GetVramTotal(), baseline + 500);

        // A copy and its source are both counted.
        LoggingResource copy(a);
        EXPECT_EQ(copy.GetVramSize(), 500);
        EXPECT_EQ(Z6RenderResource::GetVramTotal(), baseline + 1000);

        // Claims saturate rather than wrap.
        LoggingResource big(log, "big");
        big.SetVramSize(INT32_MAX);
        big.AddVramSize(INT32_MAX);
        EXPECT_EQ(big.GetVramSize(), INT32_MAX);
        // The total is wider than a single claim: two claims of INT32_MAX, as below, would not fit
        // in 32 bits.
        EXPECT_EQ(Z6RenderResource::GetVramTotal(), baseline + 1000 + INT32_MAX);
        LoggingResource big2(big);
        EXPECT_EQ(Z6RenderResource::GetVramTotal(), baseline + 1000 + 2 * int64_t(INT32_MAX));

        // Assignment keeps the place and takes the size.
        LoggingResource other(log, "other");
        other = a;
        EXPECT_EQ(other.GetVramSize(), 500);
        EXPECT_EQ(other.mName, "a");
    }
    // Every resource of the inner block has been destroyed and has returned its share, the copies
    // included.
    EXPECT_EQ(Z6RenderResource::GetVramTotal(), baseline);
}

} // namespace
