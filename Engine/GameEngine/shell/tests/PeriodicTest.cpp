/*
 * Checks the list of Periodic objects, which join it when constructed, leave it when destroyed and
 * are run by UpdateAll from newest to oldest. Probe objects log each update and may then run an
 * action that creates or destroys objects or starts another walk. The logs show that a walk in
 * progress survives such changes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/Periodic.h"

namespace {

using Log = std::vector<std::string>;

// Logs its name, then runs its action.
class Probe : public Periodic {
public:
    Probe(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}
    void Update() override
    {
        mLog.push_back(mName);
        if (mAction)
            mAction();
    }
    // A reference, so the log has to be declared before the probes that write to it.
    Log& mLog;
    std::string mName;
    std::function<void()> mAction;
};

TEST(PeriodicTest, TheNewestObjectIsUpdatedFirst)
{
    Log log;
    Probe a(log, "A");
    Probe b(log, "B");
    EXPECT_EQ(Periodic::GetCount(), 2);
    Periodic::UpdateAll();
    EXPECT_EQ(log, (Log{"B", "A"}));
}

TEST(PeriodicTest, AnUpdateMayDestroyItselfOrTheNextObjects)
{
    struct Case {
        const char* what;
        std::vector<int> destroyedByMiddle; // indexes into {front, middle, next, last}
        Log firstPass;
        Log secondPass;
    };
    // Destroyed objects that the walk has not reached must not appear in the first pass.
    // Destroying "front" shows up in the second pass alone, because it had already run.
    const Case cases[] = {
        {"itself", {1}, {"front", "middle", "next", "last"}, {"front", "next", "last"}},
        {"the next", {2}, {"front", "middle", "last"}, {"front", "middle", "last"}},
        {"itself and the next", {1, 2}, {"front", "middle", "last"}, {"front", "last"}},
        {"the next two", {2, 3}, {"front", "middle"}, {"front", "middle"}},
        {"the one before", {0}, {"front", "middle", "next", "last"}, {"middle", "next", "last"}},
    };
    for (const Case& c : cases) {
        Log log;
        // Constructed last to first, so the list runs front, middle, next, last.
        std::unique_ptr<Probe> probes[4];
        const char* names[4] = {"front", "middle", "next", "last"};
        for (int i = 3; i >= 0; --i)
            probes[i] = std::make_unique<Probe>(log, names[i]);
        probes[1]->mAction = [&probes, &c] {
            // The closure dies with its object: take what it needs first.
            auto& all = probes;
            const std::vector<int> indexes = c.destroyedByMiddle;
            for (int index : indexes)
                all[index].reset();
        };
        Periodic::UpdateAll();
        EXPECT_EQ(log, c.firstPass) << c.what;
        log.clear();
        // Where "middle" survives, its action runs again here, and resetting pointers that are
        // already empty does nothing.
        Periodic::UpdateAll();
        EXPECT_EQ(log, c.secondPass) << c.what;
        // The probes go before the log does, and the count of 0 shows that each one left the list.
        for (auto& probe : probes)
            probe.reset();
        EXPECT_EQ(Periodic::GetCount(), 0);
    }
}

TEST(PeriodicTest, AnObjectMadeDuringTheWalkWaitsForTheNextFrame)
{
    Log log;
    std::unique_ptr<Probe> made;
    Probe older(log, "older");
    Probe maker(log, "maker");
    maker.mAction = [&] {
        // The new object joins at the front, which the walk has already passed. The check keeps
        // the second pass from making another one.
        if (!made)
            made = std::make_unique<Probe>(log, "made");
    };
    Periodic::UpdateAll();
    EXPECT_EQ(log, (Log{"maker", "older"}));
    log.clear();
    Periodic::UpdateAll();
    EXPECT_EQ(log, (Log{"made", "maker", "older"}));
}

TEST(PeriodicTest, AnObjectDestroyedInANestedWalkIsSkippedByTheOuterWalk)
{
    // Newest first, the list runs outer, victim, other.
    Log log;
    Probe other(log, "other");
    auto victim = std::make_unique<Probe>(log, "victim");
    Probe outer(log, "outer");
    bool nested = false;
    // The outer walk is about to visit "victim" when "outer" runs a nested
    // walk in which "other" destroys it.
    other.mAction = [&] {
        if (nested)
            victim.reset();
    };
    outer.mAction = [&] {
        // The nested walk visits "outer" as well, and without this return it would start walks
        // without end.
        if (nested)
            return;
        nested = true;
        Periodic::UpdateAll();
        nested = false;
    };
    Periodic::UpdateAll();
    // The first "outer" is the outer walk's. The nested walk adds "outer", "victim" and "other",
    // which destroys the victim, and the outer walk then goes straight on to "other".
    EXPECT_EQ(log, (Log{"outer", "outer", "victim", "other", "other"}));
}

} // namespace
