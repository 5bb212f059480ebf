#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The flags of the registered input ids, in one open-addressed table:
// finding, adding and removing an id take the same few steps however many
// are registered, and nothing is allocated until the table has to grow
// (it never shrinks, so a dialog that comes and goes reuses it).
class DlgInputRegister {
public:
    // A new id reads false; one already there keeps its flag.
    void Insert(int id);
    void Erase(int id);
    // The id's flag, or null when it is not registered.
    bool* Find(int id);
    int GetCount() const { return mCount; }

private:
    struct Slot {
        int mId = 0;
        bool mbUsed = false;
        bool mbValue = false;
    };

    size_t Home(int id) const;
    // The slot holding the id, or the free slot where it would go.
    size_t Probe(int id) const;
    void Grow();

    std::vector<Slot> mSlots;
    int mCount = 0;
};
