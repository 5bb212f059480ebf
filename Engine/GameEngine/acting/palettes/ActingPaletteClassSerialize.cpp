// A palette class's place in the "style" file: its members, then the count of
// its palettes and each palette, then the count of its groups and each group.
// A read repairs what an older or hand-made file lacks (ids, the default
// group, a palette's group) with the warnings below, and fails with one line
// on what it cannot read; the palettes and groups a failed read added go again.
#include "acting/ActingConsole.h"
#include "acting/ActingReadFailure.h"
#include "acting/palettes/ActingPaletteClass.h"
#include "acting/palettes/DependentResources.h"
#include "core/console/ConsoleBase.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// It is passed to every failure report the reader makes and also opens the default-group warning
// in Repair.
constexpr const char* kOperation = "ActingPaletteClass::MetaOperation_Serialize";
// The fewest bytes a stored palette and a stored group take.
constexpr int64_t kMinPaletteBytes = 16;
// ReadCount multiplies a stored count by these floors to reject a count that the rest of the block
// cannot hold.
constexpr int64_t kMinGroupBytes = 8;

// The type's description picks the code that runs: a palette goes to the Serialize operation its
// description installs, while a group, whose description installs none, is left to the generic
// operation passed here.
MetaOpResult SerializeObject(void* object, MetaClassDescription* type, MetaStream& stream)
{
    return PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &stream);
}

} // namespace

// Reads one class from one stream in a single Read call. Groups are replaced, but palettes are
// appended to those the class already holds, so the reader remembers the earlier palette count in
// order to undo only its own additions.
class ActingPaletteClassReader {
public:
    ActingPaletteClassReader(ActingPaletteClass& owner, MetaStream& stream) : mClass(owner), mStream(stream) {}

    // The steps follow the stored order: members, palettes, groups. Repair runs last because it
    // needs the final set of groups and ids. Every failing step has already gone through Fail, so
    // the class is tidied before false is returned.
    bool Read()
    {
        mPalettesBefore = mClass.GetPaletteCount();
        mClass.ClearPaletteGroups();
        // A stream that sets no default group id leaves -1 here instead of an id from the groups
        // just cleared, and Repair then picks the first group.
        mClass.mDefaultPaletteGroupID = -1;
        // The global operation is called directly because this class's description installs its
        // own Serialize; going through PerformMetaOperation as SerializeObject does would lead
        // back into this reader.
        if (::MetaOperation_Serialize(&mClass, ::GetMetaClassDescription<ActingPaletteClass>(), nullptr, &mStream) ==
                eMetaOp_Fail ||
            mStream.HasFailed())
            return Fail("the members of " + ActingQuoted(mClass.mName) + " cannot be read");
        // mFlags is one of the stored members, so the bit must be set after they are read or the
        // stored value would overwrite it.
        mClass.mFlags.Set(ActingPaletteClass::kCurrentVersion);
        if (!ReadPalettes() || !ReadGroups())
            return false;
        Repair();
        return true;
    }

private:
    // Checks the count before anything is added, so a damaged one cannot start a huge run of
    // allocations. Zero is accepted, and so is a count that fits exactly.
    bool ReadCount(const char* what, int64_t minBytes, int32_t& count)
    {
        if (mStream.ReadData(&count, sizeof(count)) != int(sizeof(count)))
            return Fail(String("the ") + what + " count of " + ActingQuoted(mClass.mName) + " is missing");
        // The product is taken in 64 bits because a large 32-bit count times 16 would overflow.
        // With 16 bytes a palette, a count of 100 needs at least 1600 bytes: 1600 left passes,
        // 1599 fails.
        if (count < 0 || int64_t(count) * minBytes > mStream.GetBytesLeftInBlock())
            return Fail(String::Format("%d %s", int(count), what) + " of " + ActingQuoted(mClass.mName) +
                        " do not fit the stream");
        return true;
    }

    // Adding a palette or a group takes an id from the generator; the stored
    // next id stays.
    template <class T, class Add>
    bool ReadRecords(const char* what, const char* one, int64_t minBytes, Add add)
    {
        int32_t count = 0;
        if (!ReadCount(what, minBytes, count))
            return false;
        // Taken after the members are read, so it is the stored value. If that is 12 and three
        // records are added, the generator moves on while they are created, and the line after the
        // loop puts it back to 12.
        const int next = mClass.miNextUniqueID;
        MetaClassDescription* type = ::GetMetaClassDescription<T>();
        for (int32_t i = 0; i < count; ++i) {
            // The record joins the class before it is filled, so one that fails halfway is already
            // in the array where Fail finds it.
            T* record = add();
            if (!record || SerializeObject(record, type, mStream) == eMetaOp_Fail || mStream.HasFailed())
                return Fail(String::Format("%s %d of %d", one, int(i + 1), int(count)) + " of " +
                            ActingQuoted(mClass.mName) + " cannot be read");
        }
        mClass.miNextUniqueID = next;
        return true;
    }
    bool ReadPalettes()
    {
        return ReadRecords<ActingPalette>("palettes", "palette", kMinPaletteBytes, [&] { return mClass.AddPalette(); });
    }
    // The empty name is only a placeholder until the stored mName is read over it.
    bool ReadGroups()
    {
        return ReadRecords<ActingPaletteGroup>("groups", "group", kMinGroupBytes,
                                               [&] { return mClass.AddPaletteGroup(String()); });
    }

    // The order matters: there must be a group, then every group needs an id, then the default can
    // point to one, and only then can palettes fall back to that default. Linking comes after all
    // of these.
    void Repair()
    {
        bool updated = false;
        // This also guarantees that the first group fetched further down exists.
        if (mClass.GetPaletteGroupCount() == 0) {
            mClass.CreateDefaultGroup();
            updated = true;
        }
        ConsoleBase* console = ActingConsole();
        // The loop covers palettes held before this read as well as the new ones. An id below 1
        // counts as missing.
        for (Ptr<ActingPalette>& palette : mClass.mPalettePtrs) {
            if (palette->miUniqueID >= 1)
                continue;
            if (console)
                *console << "Warning: While serializing ActingPalette " << ActingQuoted(palette->mName).c_str()
                         << ", unique ID not found.  Updating...\n";
            // The generator was put back to its stored next id after the records were read, so new
            // ids continue from there.
            palette->miUniqueID = mClass.NextUniqueID(true);
            updated = true;
        }
        for (Ptr<ActingPaletteGroup>& group : mClass.mPaletteGroupPtrs) {
            if (group->miUniqueID >= 1)
                continue;
            if ((console = ActingConsole()))
                *console << "Warning: While serializing ActingPaletteGroup " << ActingQuoted(group->mName).c_str()
                         << ", unique ID not found.  Updating...\n";
            group->miUniqueID = mClass.NextUniqueID(true);
            updated = true;
        }
        // Checked after the groups have their ids; taking the first group's id earlier could store
        // a missing id as the default.
        if (!mClass.FindPaletteGroupByUID(mClass.mDefaultPaletteGroupID)) {
            ActingPaletteGroup* first = mClass.GetPaletteGroup(0);
            mClass.mDefaultPaletteGroupID = first->miUniqueID;
            if ((console = ActingConsole()))
                *console << kOperation << ": Warning, no default palette group specified in ActingPaletteClass "
                         << ActingQuoted(mClass.mName).c_str() << ", setting " << ActingQuoted(first->mName).c_str()
                         << " as default.\n";
            updated = true;
        }
        // Palettes that were in the class before the read are covered too, since their groups were
        // cleared at its start. This fallback is silent and does not count towards the closing
        // update message.
        for (Ptr<ActingPalette>& palette : mClass.mPalettePtrs)
            if (!mClass.FindPaletteGroupByUID(palette->mGroupMembershipUID))
                palette->mGroupMembershipUID = mClass.mDefaultPaletteGroupID;
        mClass.LinkPalettes();
        if (updated && (console = ActingConsole()))
            *console << "Updated Acting Palette Class: " << ActingQuoted(mClass.mName).c_str()
                     << " to most recent version.\n";
    }

    // Nothing this read made stays: its palettes and groups go, and the class
    // keeps a default group.
    bool Fail(const String& problem)
    {
        ActingReadFailure::Report(mStream, kOperation, problem);
        // New palettes sit at the end, so removal runs backwards to the earlier count. With 2
        // palettes before and the third new one failing, the size goes from 5 back to 2. Each
        // entry leaves the array before its object is deleted, so the array holds no pointer to a
        // deleted palette.
        DCArray<Ptr<ActingPalette>>& palettes = mClass.mPalettePtrs;
        while (palettes.GetSize() > mPalettesBefore) {
            ActingPalette* palette = palettes[palettes.GetSize() - 1].get();
            palettes.RemoveElement(palettes.GetSize() - 1);
            delete palette;
        }
        // The groups from before the read were cleared when it began and cannot be brought back,
        // so a new default group takes their place.
        mClass.ClearPaletteGroups();
        mClass.CreateDefaultGroup();
        return false;
    }

    ActingPaletteClass& mClass;
    MetaStream& mStream;
    // Palette count when Read began; Fail never removes anything below it.
    int mPalettesBefore = 0;
};

// Handles both directions. Reading goes to the reader class, while writing is done here and must
// keep the same order and the same 32-bit counts.
MetaOpResult ActingPaletteClass::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                         void* pUserData)
{
    auto* owner = static_cast<ActingPaletteClass*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!owner || !stream)
        return eMetaOp_Fail;
    ActingReadFailure read;
    if (stream->IsReading())
        return ActingPaletteClassReader(*owner, *stream).Read() ? eMetaOp_Succeed : eMetaOp_Fail;

    // Set before the members are written so that the stored mFlags already carries it.
    owner->mFlags.Set(kCurrentVersion);
    bool ok = ::MetaOperation_Serialize(owner, ::GetMetaClassDescription<ActingPaletteClass>(), nullptr, stream) !=
              eMetaOp_Fail;
    int32_t palettes = owner->GetPaletteCount();
    stream->WriteData(&palettes, sizeof(palettes));
    // The call stands before "&& ok" so that it runs even after a failure; the count is already
    // written, and stopping early would leave fewer records than it promises.
    for (Ptr<ActingPalette>& palette : owner->mPalettePtrs)
        ok = SerializeObject(palette.get(), ::GetMetaClassDescription<ActingPalette>(), *stream) != eMetaOp_Fail && ok;
    int32_t groups = owner->GetPaletteGroupCount();
    stream->WriteData(&groups, sizeof(groups));
    for (Ptr<ActingPaletteGroup>& group : owner->mPaletteGroupPtrs)
        ok = SerializeObject(group.get(), ::GetMetaClassDescription<ActingPaletteGroup>(), *stream) != eMetaOp_Fail &&
             ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

// Asks each group's animations, then each palette, to load what they depend on. The user data is
// passed on unexamined.
MetaOpResult ActingPaletteClass::MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription*,
                                                                      MetaMemberDescription*, void* pUserData)
{
    auto* owner = static_cast<ActingPaletteClass*>(pObj);
    if (!owner)
        return eMetaOp_Fail;
    // The groups' results are only written; the palettes' decide.
    for (Ptr<ActingPaletteGroup>& group : owner->mPaletteGroupPtrs)
        group->ForEachDependentAnimation([&](AnimOrChore& animation) { LoadDependentResources(animation, pUserData); });
    bool ok = true;
    MetaClassDescription* type = ::GetMetaClassDescription<ActingPalette>();
    // Calling first and combining afterwards lets the remaining palettes load when one fails.
    for (Ptr<ActingPalette>& palette : owner->mPalettePtrs)
        ok = LoadDependentResources(palette.get(), type, pUserData) && ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}
