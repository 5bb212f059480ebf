/*
 * Reads and writes language databases, lines and text variants with the same functions; the
 * direction of the stream decides which. Small helpers each move one word, string, count or handle
 * name and return false on failure, which the callers pass straight up. Blocked puts a size block
 * around a member, and the bytes left in that block are what reads are checked against. The order
 * of the calls is the stored layout, so swapping two of them changes the format.
 */
#include "dlg/localization/LanguageStoredForm.h"

#include "core/console/ConsoleBase.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/localization/LanguageRes.h"
#include "dlg/localization/LanguageResLocal.h"
#include "media/sound/SoundResources.h"
#include "meta/MetaStream.h"
#include "resource/HandleBase.h"

namespace language_stored_form {
namespace {

// The smallest stored sizes, without size blocks: what a count must leave
// room for before anything is made.
constexpr int64_t kMinLocalBytes = 12;
// Id, alias, animation name, voice name, variant count, length override, resolved variant and
// flags: 40 bytes. Names count as 4, the least a stored string takes. A new member in
// SerializeLine belongs in this sum too.
constexpr int64_t kMinLineBytes = 4 + 4 + 4 + 4 + 4 + 4 + 12 + 4;
// The map key comes before the line, which makes 44 bytes.
constexpr int64_t kMinEntryBytes = 4 + kMinLineBytes;
constexpr int64_t kMinRangeBytes = 8;

// Only the first fault is printed. Outer functions may call this again while they unwind, and
// those calls do nothing because the stream has already failed.
void Fault(MetaStream& stream, const char* what)
{
    if (stream.HasFailed())
        return;
    stream.SetFailed();
    ConsolePrintf(0, nullptr, "Language database \"%s\" cannot be read: %s.\n", stream.GetFileName().c_str(), what);
}

// Writing uses blocks without asking; a read follows what the stream says about itself.
bool Blocks(MetaStream& stream)
{
    return stream.IsWriting() || stream.HasMemberBlocks();
}

// Runs the body inside a size block where the stream has them, and directly otherwise. Once the
// block is open it is closed even if the body fails, so that begin and end stay paired.
template <class Body>
bool Blocked(MetaStream& stream, Body&& body)
{
    const bool blocks = Blocks(stream);
    if (blocks) {
        // Four bytes are needed for the block's own size.
        if (stream.IsReading() && stream.GetBytesLeftInBlock() < 4) {
            Fault(stream, "the stream ends inside a line");
            return false;
        }
        stream.BeginBlock();
        if (stream.HasFailed())
            return false;
    }
    const bool ok = body() && !stream.HasFailed();
    if (blocks)
        stream.EndBlock();
    // Asked again after EndBlock, so that a failure raised while closing the block counts as well.
    return ok && !stream.HasFailed();
}

// Moves four raw bytes with no block around them. The pointer is untyped so that ids, flags and
// the float length can share it; it must point at an object of exactly four bytes.
bool Word(MetaStream& stream, void* word)
{
    if (stream.IsReading() && stream.GetBytesLeftInBlock() < 4) {
        Fault(stream, "the stream ends early");
        return false;
    }
    stream.Serialize(word, 4);
    return !stream.HasFailed();
}

bool Text(MetaStream& stream, String& text)
{
    return Blocked(stream, [&] {
        if (stream.IsReading() && stream.GetBytesLeftInBlock() < 4) {
            Fault(stream, "the stream ends early");
            return false;
        }
        stream.SerializeString(text);
        return !stream.HasFailed();
    });
}

// A read refuses a count whose elements cannot fit in the bytes left, before the caller allocates
// for them. Three database entries need at least 3 * 44 = 132 bytes, so with 100 left the read
// fails. The product is taken in 64 bits because a large count would wrap in 32.
bool Count(MetaStream& stream, uint32_t& count, int64_t minElementBytes)
{
    if (!Word(stream, &count))
        return false;
    if (stream.IsReading() && int64_t(count) * minElementBytes > stream.GetBytesLeftInBlock()) {
        Fault(stream, "a count runs past the end of the stream");
        return false;
    }
    return true;
}

// A handle is stored as the name of its object. On reading, an empty name leaves the handle as it
// was, which is empty here because SerializeLine clears the line first.
bool HandleName(MetaStream& stream, HandleBase& handle, MetaClassDescription* type)
{
    return Blocked(stream, [&] {
        if (stream.IsReading() && stream.GetBytesLeftInBlock() < 4) {
            Fault(stream, "the stream ends early");
            return false;
        }
        String name;
        if (stream.IsWriting())
            name = handle.GetObjectName();
        stream.SerializeString(name);
        if (stream.IsReading() && !name.empty() && !stream.HasFailed())
            handle.SetObject(name, type);
        return !stream.HasFailed();
    });
}

// The tag is a record with a single word, so it gets a block, unlike a bare word.
bool LocalMembers(MetaStream& stream, LanguageResLocal& local)
{
    return Text(stream, local.mPrefix) && Text(stream, local.mText) &&
           Blocked(stream, [&] { return Word(stream, &local.mLocalInfo.mFlags.mFlags); });
}

} // namespace

bool SerializeLocal(MetaStream& stream, LanguageResLocal& local)
{
    return LocalMembers(stream, local);
}

bool SerializeLine(MetaStream& stream, LanguageRes& line)
{
    // The variants read below are appended, so a line that is read twice, as with a repeated id,
    // must not keep its earlier ones.
    if (stream.IsReading())
        line.Clear();
    if (!Word(stream, &line.mID) || !Word(stream, &line.mIDAlias) ||
        !HandleName(stream, line.mhAnimation, GetMetaClassDescription<Animation>()) ||
        !HandleName(stream, line.mhVoiceData, SoundResources::Get().GetSoundDataDescription()))
        return false;
    const bool locals = Blocked(stream, [&] {
        // This is the value to write; a read overwrites it with the stored count.
        uint32_t count = uint32_t(line.mLocalData.GetSize());
        if (!Count(stream, count, kMinLocalBytes))
            return false;
        if (stream.IsWriting()) {
            for (LanguageResLocal& local : line.mLocalData)
                if (!LocalMembers(stream, local))
                    return false;
            return true;
        }
        if (!line.mLocalData.SetCapacity(int(count))) {
            Fault(stream, "too many text variants");
            return false;
        }
        // Variants in the list follow each other without a block of their own, while the single
        // resolved variant further down has one.
        for (uint32_t i = 0; i < count; ++i) {
            LanguageResLocal* local = line.mLocalData.AddDefault(1);
            if (!local || !LocalMembers(stream, *local))
                return false;
        }
        return true;
    });
    if (!locals || !Word(stream, &line.mLengthOverride))
        return false;
    if (!Blocked(stream, [&] { return LocalMembers(stream, line.mResolvedLocalData); }))
        return false;
    return Word(stream, &line.mFlags.mFlags);
}

bool SerializeDatabase(MetaStream& stream, LanguageDB& db)
{
    if (stream.IsReading())
        db.ClearForRead();
    // The id owner and the id generator are one-word records.
    if (!Blocked(stream, [&] { return Word(stream, &db.miUniqueID); }) ||
        !Blocked(stream, [&] { return Word(stream, &db.miNextUniqueID); }))
        return false;
    const bool lines = Blocked(stream, [&] {
        uint32_t count = uint32_t(db.mLanguageResources.size());
        if (!Count(stream, count, kMinEntryBytes))
            return false;
        if (stream.IsWriting()) {
            for (auto& [id, line] : db.mLanguageResources) {
                // The key of a map entry is const and Word takes a pointer it may write through,
                // so a copy is passed.
                uint32_t key = id;
                if (!Word(stream, &key) || !SerializeLine(stream, line))
                    return false;
            }
            return true;
        }
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t key = 0;
            if (!Word(stream, &key))
                return false;
            // A repeated id keeps the line read last.
            LanguageRes& line = db.mLanguageResources[ULong32(key)];
            if (!SerializeLine(stream, line))
                return false;
        }
        return true;
    });
    if (!lines)
        return false;
    // The registry goes through its own meta operation, which also drops unusable entries after a
    // read.
    const bool registry = Blocked(stream, [&] {
        MetaClassDescription* type = GetMetaClassDescription<LocalizationRegistry>();
        return LocalizationRegistry::MetaOperation_Serialize(&db.mRegistry, type, nullptr, &stream) ==
                   eMetaOp_Succeed &&
               !stream.HasFailed();
    });
    if (!registry) {
        // The operation can report failure without having failed the stream; this makes sure that
        // it is failed, and prints only if nothing was reported before.
        Fault(stream, "its localization registry does not read");
        return false;
    }
    if (!Word(stream, &db.mFlags.mFlags) || !Word(stream, &db.mProjectID))
        return false;
    return Blocked(stream, [&] {
        uint32_t count = uint32_t(db.mExpandedIDRanges.GetSize());
        if (!Count(stream, count, kMinRangeBytes))
            return false;
        if (stream.IsWriting()) {
            for (ProjectDatabaseIDPair& pair : db.mExpandedIDRanges)
                if (!Word(stream, &pair.mProjectID) || !Word(stream, &pair.mDBID))
                    return false;
            return true;
        }
        if (!db.mExpandedIDRanges.SetCapacity(int(count))) {
            Fault(stream, "too many id ranges");
            return false;
        }
        // Each pair is two bare words, project id first, in the same order as the write above.
        for (uint32_t i = 0; i < count; ++i) {
            ProjectDatabaseIDPair* pair = db.mExpandedIDRanges.AddDefault(1);
            if (!pair || !Word(stream, &pair->mProjectID) || !Word(stream, &pair->mDBID))
                return false;
        }
        return true;
    });
}

} // namespace language_stored_form
