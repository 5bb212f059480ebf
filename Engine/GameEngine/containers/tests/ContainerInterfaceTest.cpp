/*
 * Runs the different containers through ContainerInterface alone, as generic code would, and
 * compares values, names, keys and heap use. Walk drives the iterator protocol: create a cell,
 * read the current entry, then advance until IteratorNext returns false. That last call also frees
 * the cell, so a walk that stops early would leak it, and the byte counts check for this.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Deque.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/memory/Heap.h"
#include "core/text/String.h"

namespace {

struct Visit {
    std::vector<int> values;
    std::vector<std::string> names;
    std::vector<int> keys;
};

// Walks a container of ints as generic code does, through the interface only.
Visit Walk(ContainerInterface& c)
{
    Visit v;
    // The loop below reads an entry before it first advances, so an empty container must be turned
    // away here.
    if (c.GetNumElements() <= 0)
        return v;
    void* it = c.CreateIterator();
    do {
        v.values.push_back(*static_cast<const int*>(c.GetIteratorElement(it)));
        v.names.push_back(std::string(c.GetIteratorElementName(it).c_str()));
        // Keyless containers return null, which leaves keys empty for them.
        if (const void* key = c.GetIteratorKey(it))
            v.keys.push_back(*static_cast<const int*>(key));
    } while (c.IteratorNext(it));
    return v;
}

} // namespace

TEST(ContainerInterfaceTest, WalkReleasesExactlyOneIteratorCell)
{
    DCArray<int> array;
    Set<int> set;
    Deque<int> deque;
    Map<int, int> map;
    // Added out of order, so the array and deque show insertion order while the set and map show
    // ascending order.
    for (int v : {30, 10, 20}) {
        array.Add(v);
        set.insert(v);
        deque.push_back(v);
        map[v] = v * 2;
    }
    struct Case {
        const char* what;
        ContainerInterface* c;
        std::vector<int> values;
        std::vector<std::string> names;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"array", &array, {30, 10, 20}, {"0", "1", "2"}, {}},
        {"set", &set, {10, 20, 30}, {"0", "1", "2"}, {}},
        {"deque", &deque, {30, 10, 20}, {"0", "1", "2"}, {}},
        // No key type text is registered without reflection: names are empty.
        {"map", &map, {20, 40, 60}, {"", "", ""}, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        // Taken after the containers are filled, so their own memory is already in the baseline.
        int64_t before = Heap::GetAllocatedBytes();
        void* probe = c.c->CreateIterator();
        EXPECT_GT(Heap::GetAllocatedBytes(), before) << c.what << ": the cell comes from the tracked heap";
        // The empty body is enough: the call that returns false releases the cell, and probe must
        // not be used after it.
        while (c.c->IteratorNext(probe)) {
        }
        EXPECT_EQ(Heap::GetAllocatedBytes(), before) << c.what;

        Visit v = Walk(*c.c);
        EXPECT_EQ(v.values, c.values) << c.what;
        EXPECT_EQ(v.names, c.names) << c.what;
        EXPECT_EQ(v.keys, c.keys) << c.what;
        EXPECT_EQ(Heap::GetAllocatedBytes(), before) << c.what;
    }
}

TEST(ContainerInterfaceTest, EmptyContainersWalkWithoutIterator)
{
    DCArray<int> array;
    Map<int, int> map;
    Set<int> set;
    Deque<int> deque;
    int64_t before = Heap::GetAllocatedBytes();
    // The explicit list type converts the different container addresses to one base pointer.
    for (ContainerInterface* c : std::initializer_list<ContainerInterface*>{&array, &map, &set, &deque}) {
        Visit v = Walk(*c);
        EXPECT_TRUE(v.values.empty());
    }
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(ContainerInterfaceTest, NullIteratorIsHarmless)
{
    DCArray<int> array;
    // Both containers hold an entry, so the empty answers below come from the null cell and not
    // from an empty container.
    array.Add(1);
    Map<int, int> map;
    map[1] = 2;
    for (ContainerInterface* c : std::initializer_list<ContainerInterface*>{&array, &map}) {
        EXPECT_FALSE(c->IteratorNext(nullptr));
        EXPECT_EQ(c->GetIteratorElement(nullptr), nullptr);
        EXPECT_EQ(c->GetIteratorKey(nullptr), nullptr);
        EXPECT_TRUE(c->GetIteratorElementName(nullptr).empty());
    }
}
