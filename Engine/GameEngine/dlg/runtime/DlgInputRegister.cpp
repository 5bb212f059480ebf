#include "dlg/runtime/DlgInputRegister.h"

namespace {

constexpr size_t kFirstSize = 64;

} // namespace

size_t DlgInputRegister::Home(int id) const
{
    // Fibonacci hashing: consecutive ids land far apart.
    return size_t((uint64_t(uint32_t(id)) * 0x9E3779B97F4A7C15ull) >> 32) & (mSlots.size() - 1);
}

size_t DlgInputRegister::Probe(int id) const
{
    const size_t mask = mSlots.size() - 1;
    size_t at = Home(id);
    while (mSlots[at].mbUsed && mSlots[at].mId != id)
        at = (at + 1) & mask;
    return at;
}

void DlgInputRegister::Grow()
{
    std::vector<Slot> old;
    old.swap(mSlots);
    mSlots.resize(old.empty() ? kFirstSize : old.size() * 2);
    for (const Slot& slot : old)
        if (slot.mbUsed)
            mSlots[Probe(slot.mId)] = slot;
}

void DlgInputRegister::Insert(int id)
{
    // At most half full: probes stay short.
    if (size_t(mCount + 1) * 2 > mSlots.size())
        Grow();
    Slot& slot = mSlots[Probe(id)];
    if (slot.mbUsed)
        return;
    slot = Slot{id, true, false};
    ++mCount;
}

void DlgInputRegister::Erase(int id)
{
    if (mSlots.empty())
        return;
    size_t hole = Probe(id);
    if (!mSlots[hole].mbUsed)
        return;
    mSlots[hole] = Slot{};
    --mCount;
    // Backward shift: every later slot of the run that could sit in the
    // hole moves there, so no probe stops short at the hole.
    const size_t mask = mSlots.size() - 1;
    for (size_t at = (hole + 1) & mask; mSlots[at].mbUsed; at = (at + 1) & mask) {
        const size_t home = Home(mSlots[at].mId);
        // The slot stays when its home lies cyclically in (hole, at].
        const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (stays)
            continue;
        mSlots[hole] = mSlots[at];
        mSlots[at] = Slot{};
        hole = at;
    }
}

bool* DlgInputRegister::Find(int id)
{
    if (mSlots.empty())
        return nullptr;
    Slot& slot = mSlots[Probe(id)];
    return slot.mbUsed ? &slot.mbValue : nullptr;
}
