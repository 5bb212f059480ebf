/*
 * Turns a pad button into the input codes it stands for by a linear walk over a table of pairs.
 * Initialize copies the constant rows into a counted mapper and makes it the global one; queueing
 * walks that copy from button to codes, and the lookup walks it from code to buttons. Both find
 * nothing before Initialize and after Shutdown, so a button pressed then is dropped.
 */
#include "media/input/PlatformInputMapper.h"

#include <iterator>

#include "meta/ContainerDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "shell/seams/InputSeam.h"

namespace {

struct Row {
    int mPad;
    int mCode;
};

// Pad buttons in the order their codes are offered; a button with two codes
// has two rows, the generic pad button first.
constexpr Row kTable[] = {
    {0x1100, 0x200}, {0x1100, 0x300}, {0x1101, 0x201}, {0x1101, 0x301}, {0x1102, 0x202}, {0x1103, 0x203},
    {0x1104, 0x204}, {0x1105, 0x205}, {0x1109, 0x206}, {0x1108, 0x207}, {0x1106, 0x208}, {0x1107, 0x209},
    {0x110A, 0x20A}, {0x110B, 0x20B}, {0x110C, 0x20F}, {0x110D, 0x20E}, {0x110E, 0x20C}, {0x110F, 0x20D},
    {0x1200, 0x300}, {0x1201, 0x301}, {0x1202, 0x202}, {0x1203, 0x203}, {0x1204, 0x204}, {0x1205, 0x205},
    {0x1206, 0x206}, {0x1207, 0x20F}, {0x1208, 0x20E}, {0x1209, 0x20C}, {0x120A, 0x20D}, {0x120B, 0x208},
    {0x120C, 0x209}, {0x1303, 0x200}, {0x1303, 0x300}, {0x1302, 0x201}, {0x1302, 0x301}, {0x1300, 0x202},
    {0x1301, 0x203}, {0x1304, 0x204}, {0x1307, 0x205}, {0x130B, 0x206}, {0x130A, 0x207}, {0x1305, 0x208},
    {0x1308, 0x209}, {0x1306, 0x20A}, {0x1309, 0x20B}, {0x130C, 0x20F}, {0x130D, 0x20E}, {0x130E, 0x20C},
    {0x130F, 0x20D}, {0x1400, 0x304},
};

} // namespace

void PlatformInputMapper::Initialize()
{
    Ptr<PlatformInputMapper> mapper(new PlatformInputMapper);
    mapper->mMappedEvents.SetCapacity(int(std::size(kTable)));
    for (const Row& row : kTable)
        mapper->mMappedEvents.Add(EventMapping{row.mPad, row.mCode});
    // Made global only once its table is full; the assignment also lets go of an earlier mapper.
    spMapper = mapper;
}

void PlatformInputMapper::Shutdown()
{
    spMapper.reset();
}

void PlatformInputMapper::QueuePlatformEvent(int platformCode, int type, float x, float y, Agent* agent, int controller,
                                             InputMapper* filter)
{
    // Held for the walk: a queued event's script may not end it, but nothing
    // here relies on that.
    Ptr<PlatformInputMapper> mapper = spMapper;
    if (!mapper)
        return;
    InputSeam& input = InputSeam::Get();
    // The walk does not stop at the first match: 0x1100 queues 0x200 and then 0x300.
    for (const EventMapping& row : mapper->mMappedEvents)
        if (row.mPlatformInputCode == platformCode)
            input.QueueRawEvent(row.mInputCode, type, x, y, agent, controller, filter);
}

DArray<int> PlatformInputMapper::FindPlatformCodes(int inputCode)
{
    // Several buttons can share a code: 0x300 gives 0x1100, 0x1200 and 0x1303, in that order.
    DArray<int> codes;
    if (PlatformInputMapper* mapper = spMapper.get())
        for (const EventMapping& row : mapper->mMappedEvents)
            if (row.mInputCode == inputCode)
                codes.Add(row.mPlatformInputCode);
    return codes;
}

// The mapper deletes itself, so it must come from new, and a caller may not touch it after giving
// up the last reference.
void PlatformInputMapper::ModifyRefCount(int delta)
{
    mRefCount += delta;
    if (mRefCount <= 0)
        delete this;
}

MetaClassDescription* PlatformInputMapper::EventMapping::DescribeMetaClass(MetaClassDescription* d)
{
    const MetaMemberRow members[] = {
        {"mPlatformInputCode", MetaMemberOffset(&EventMapping::mPlatformInputCode), 0, &GetMetaClassDescription<int>},
        {"mInputCode", MetaMemberOffset(&EventMapping::mInputCode), 0, &GetMetaClassDescription<int>},
    };
    // Static, so the member descriptions outlive this call; the rows they are filled from are
    // needed only here.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecyclePlain<EventMapping>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}
