/*
 * Pins the order and the copying of the dialog transition queue. Entries are compared as pairs of
 * kind and priority, front first, through Queued.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dlg/runtime/DlgTransitionQueue.h"
#include "dlg/tests/DlgTestSupport.h"
#include "dlg/tests/runtime/DlgQueued.h"

namespace {

using Entries = std::vector<std::pair<int, int>>;

using dlg_test::Queued;

class DlgTransitionQueueTest : public dlg_test::DlgTest {};

TEST_F(DlgTransitionQueueTest, EntriesGoByPriorityAndThenByArrival)
{
    struct Case {
        const char* name;
        Entries added;
        Entries expected;
    };
    // In "between", 3 at 1000 arrives third but goes in front of 1 at 500, while 2 at 500 goes
    // behind it, because an equal priority never overtakes.
    const Case cases[] = {
        {"higher first", {{1, 500}, {3, 1000}, {4, 2000}}, {{4, 2000}, {3, 1000}, {1, 500}}},
        {"equal keep arrival", {{1, 500}, {2, 500}, {1, 500}}, {{1, 500}, {2, 500}, {1, 500}}},
        {"lower at the tail", {{3, 1000}, {1, 500}}, {{3, 1000}, {1, 500}}},
        {"between", {{4, 2000}, {1, 500}, {3, 1000}, {2, 500}}, {{4, 2000}, {3, 1000}, {1, 500}, {2, 500}}},
    };
    for (const Case& c : cases) {
        DlgTransitionQueue queue;
        for (const auto& [kind, priority] : c.added)
            queue.Add(kind, priority);
        EXPECT_EQ(Queued(queue), c.expected) << c.name;
    }
}

TEST_F(DlgTransitionQueueTest, FrontPopClearAndCopy)
{
    DlgTransitionQueue queue;
    EXPECT_EQ(queue.Front(), nullptr);
    EXPECT_FALSE(queue.PopFront());
    // The payload sits on the lower entry, so the copy must pop 3 before its front shows it.
    queue.Add(1, 500).mPayload.SetKeyValue(Symbol("jump to node id"), DlgObjID(9), true);
    queue.Add(3, 1000);
    ASSERT_NE(queue.Front(), nullptr);
    EXPECT_EQ(queue.Front()->mKind, 3);

    DlgTransitionQueue copy;
    // An entry the copy already holds has to be replaced, not joined by the new ones.
    copy.Add(4, 2000);
    copy.CopyFrom(queue);
    EXPECT_EQ(Queued(copy), (Entries{{3, 1000}, {1, 500}}));
    EXPECT_TRUE(copy.PopFront());
    const DlgObjID* id = copy.Front()->mPayload.GetKeyValuePtr<DlgObjID>(Symbol("jump to node id"), true);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(*id, DlgObjID(9));
    // Copying onto itself must keep the one entry left; clearing the target first would lose it.
    copy.CopyFrom(copy);
    EXPECT_EQ(copy.GetCount(), 1);
    // Emptying the source must leave the copy's entry alone.
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(copy.GetCount(), 1);
}

} // namespace
