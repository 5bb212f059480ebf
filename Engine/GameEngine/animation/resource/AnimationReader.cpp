/*
 * Turns the stored block of an animation's values into live value objects, appended to the
 * animation's list. Read opens the block, ReadValues picks a layout by format version, and both
 * layouts hand each object they make to ReadValue, which lists it before it reads itself. Flag
 * words and names follow as separate runs in value order, so they are matched to values by
 * position alone, starting at mFirstNewValue. Refusals go through Refuse, where mbRefused keeps
 * the first reason and silences later ones. Ownership flags are masked only after all reading,
 * because the flag words overwrite them.
 */
#include "animation/resource/AnimationReader.h"

#include <cinttypes>
#include <memory>
#include <new>

#include "animation/resource/Animation.h"
#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/AnimationValueSerializeContext.h"
#include "core/codec/BitBuffer.h"
#include "core/codec/HuffmanTree.h"
#include "core/console/ConsoleBase.h"
#include "filesys/FileInterface.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// No value reads fewer bytes than this (its name's Symbol), so a count can be
// bounded by the bytes left before anything is made for it.
constexpr uint64_t kMinValueBytes = 8;
// A stored Symbol: its 8 bytes, and the length word of the debug text after it
// when the file keeps those.
uint64_t SymbolBytes(MetaStream& stream)
{
    return stream.HasDebugStrings() ? 12 : 8;
}

// Ownership is the engine's business, never the file's: a stored flag word
// that hands a value to a mixer entry or to nobody would have it freed twice
// or never.
constexpr uint32_t kOwnershipFlags =
    AnimationValueInterfaceBase::eValue_DeleteWithHolder | AnimationValueInterfaceBase::eValue_NotOwnedByAnimation;

// Callers may drop the result: they ask Failed() after a group of reads instead, since a short
// read shows in the stream's state.
MetaOpResult SerializeSymbol(MetaStream& stream, Symbol& symbol)
{
    return PerformMetaOperation(&symbol, GetMetaClassDescription<Symbol>(), nullptr, eMetaOpSerialize,
                                &::MetaOperation_Serialize, &stream);
}

} // namespace

AnimationReader::AnimationReader(Animation& animation, MetaStream& stream) : mAnimation(animation), mStream(stream) {}

bool AnimationReader::Read()
{
    // Values already in the list are not touched by the later loops: with 2 present, flag words
    // and names start at index 2.
    mFirstNewValue = mAnimation.mValues.GetSize();
    mStream.BeginBlock();
    // A block that cannot be has had its line from the stream.
    mbRefused = mStream.HasFailed();
    // When the block could not be opened, mbRefused is already set, so nothing is read and no
    // second line is printed.
    bool ok = !mbRefused && ReadValues();
    mStream.EndBlock();
    // ReadValues returns true only while the stream is unfailed, so a failure seen here comes from
    // EndBlock itself.
    if (ok && mStream.HasFailed()) {
        Refuse("the values do not end where their block does");
        ok = false;
    }
    // Before anything is destroyed: what this read made is the animation's.
    for (int i = mFirstNewValue; i < mAnimation.mValues.GetSize(); ++i)
        mAnimation.mValues[i]->mFlags &= ~kOwnershipFlags;
    // A failed read empties the whole list, including values that were there before it began.
    if (!ok) {
        mStream.SetFailed();
        mAnimation.ClearValues();
    }
    return ok;
}

void AnimationReader::Refuse(const String& why)
{
    // The stream is failed on every call, even when the line is not printed, so callers further up
    // stop reading too.
    mStream.SetFailed();
    if (mbRefused)
        return;
    mbRefused = true;
    ConsolePrintf(0, nullptr, "Animation \"%s\": %s\n", mStream.GetFileName().c_str(), why.c_str());
}

String AnimationReader::DescribeType(const Symbol& type, MetaClassDescription* description)
{
    if (description)
        return description->GetTypeName();
    // Padded to all 16 hex digits, so a Symbol of 255 prints as 0x00000000000000ff.
    return String::Format("0x%016" PRIx64, type.mCrc64);
}

// More than a query: the first time it finds the stream failed it also gives the refusal line.
// After a more specific refusal it just returns true.
bool AnimationReader::Failed()
{
    if (!mStream.HasFailed())
        return false;
    Refuse("the file ends inside the animation's values");
    return true;
}

// Consumes nothing. The product cannot overflow, as counts come from fields of at most 32 bits and
// the largest bytesEach is 16. Ten values at 8 bytes need 80, so 79 bytes left is a refusal, and
// so is a negative remainder.
bool AnimationReader::Fits(uint64_t count, uint64_t bytesEach, const char* what)
{
    const int64_t left = mStream.GetBytesLeftInBlock();
    if (left >= 0 && count * bytesEach <= uint64_t(left))
        return true;
    Refuse(
        String::Format("%" PRIu64 " %s cannot fit in the %lld bytes left", count, what, static_cast<long long>(left)));
    return false;
}

// The block holds the value count, then the type entries and values in the layout of the version,
// then flag words from version 3 on and names from version 2 on. A version 1 block therefore ends
// with its values.
bool AnimationReader::ReadValues()
{
    if (mStream.ReadData(&mValueCount, 4) != 4)
        return !Failed();
    if (!Fits(mValueCount, kMinValueBytes, "values"))
        return false;
    // Added in 64 bits before the narrowing. Reserving here turns a lack of memory into a refusal
    // while no value exists yet.
    if (!mAnimation.mValues.SetCapacity(int(mAnimation.mValues.GetSize() + int64_t(mValueCount)))) {
        Refuse("no memory for the value list");
        return false;
    }
    // Without this a negative version would pass the comparison below as an old one and be read
    // with Symbol entries.
    if (mAnimation.mVersion < 0) {
        Refuse(String::Format("unknown format version %d", mAnimation.mVersion));
        return false;
    }
    const bool read = mAnimation.mVersion >= Animation::kCurrentVersion ? ReadCurrentLayout() : ReadOlderLayout();
    if (!read || Failed())
        return false;
    // This matters for the older layout, which stops an excess by itself but can end with too few
    // values. The current layout has compared the totals before making anything.
    if (NewValueCount() != mValueCount) {
        Refuse(String::Format("the type entries hold %u values, not the %u the file counts", NewValueCount(),
                              mValueCount));
        return false;
    }
    if (mAnimation.mVersion >= 3 && !ReadFlagWords())
        return false;
    if (mAnimation.mVersion >= 2 && !ReadNames())
        return false;
    return !Failed();
}

// storedName is only for the message; the lookup goes by symbol alone. An empty name is replaced
// by what DescribeType gives.
MetaClassDescription* AnimationReader::FindValueType(const Symbol& symbol, const String& storedName)
{
    MetaClassDescription* type = MetaClassDescription::FindBySymbol(symbol);
    const String name = storedName.empty() ? DescribeType(symbol, type) : storedName;
    if (!type) {
        Refuse(String::Format("the value type %s is not registered", name.c_str()));
        return nullptr;
    }
    MetaClassDescription* base = GetMetaClassDescription<AnimationValueInterfaceBase>();
    const MetaLifecycleTable* lifecycle = type->mLifecycle;
    // Derivation from the base is what lets the layouts cast a new object to it. Construct serves
    // values placed in the shared block and New those made singly, yet both are required whichever
    // layout is read. The size test rejects a description too small to hold even the base.
    if (type == base || !type->IsDerivedFrom(base) || !lifecycle || !lifecycle->Construct || !lifecycle->Destroy ||
        !lifecycle->New || type->mSize < sizeof(AnimationValueInterfaceBase)) {
        Refuse(String::Format("the type %s is not an animated value", name.c_str()));
        return nullptr;
    }
    return type;
}

// Works in two passes: all entries are read, checked and summed first, then one block is allocated
// and the values are constructed in it back to back. Nothing is allocated for values on the word
// of an unchecked entry.
bool AnimationReader::ReadCurrentLayout()
{
    uint32_t keyDataSize = 0;
    uint32_t typeCount = 0;
    mStream.ReadData(&keyDataSize, 4);
    mStream.ReadData(&typeCount, 4);
    // An entry is a Symbol, a 2-byte count and a 2-byte parameter: 12 bytes, or at least 16 with
    // debug strings. 1000 entries without them need 12000 bytes.
    if (Failed() || !Fits(typeCount, SymbolBytes(mStream) + 4, "type entries"))
        return false;

    std::vector<TypeEntry> entries(typeCount);
    uint64_t blockSize = 0;
    uint64_t values = 0;
    for (TypeEntry& entry : entries) {
        Symbol symbol;
        uint16_t count = 0;
        SerializeSymbol(mStream, symbol);
        mStream.ReadData(&count, 2);
        mStream.ReadData(&entry.mParameter, 2);
        if (Failed() || !(entry.mpType = FindValueType(symbol, String())))
            return false;
        entry.mCount = count;
        values += count;
        // Summed in 64 bits so that it cannot wrap before the limit below is tested. Three values
        // of 40 bytes and two of 64 give 120 + 128 = 248.
        blockSize += uint64_t(count) * entry.mpType->mSize;
    }
    if (values != mValueCount) {
        Refuse(String::Format("the type entries hold %" PRIu64 " values, not the %u the file counts", values,
                              mValueCount));
        return false;
    }
    // The size is kept in a signed 32-bit member.
    if (blockSize > uint64_t(INT32_MAX)) {
        Refuse("the values would take more than 2 GB");
        return false;
    }
    // The keys are read out of the stream into this block, so it can never
    // need more than what is left of it.
    if (!Fits(keyDataSize, 1, "bytes of key data"))
        return false;

    Animation& a = mAnimation;
    // A size of zero means there are no values, since FindValueType admits no type of size zero;
    // the block then stays null and the loop below constructs nothing.
    if (blockSize > 0) {
        a.mpValueBlock = new (std::nothrow) uint8_t[blockSize];
        if (!a.mpValueBlock) {
            Refuse("no memory for the values");
            return false;
        }
        a.mValueBlockSize = int32_t(blockSize);
    }
    if (keyDataSize > 0) {
        // The trailing parentheses zero the block, so bytes that no value fills read as 0.
        a.mpKeyDataBlock = new (std::nothrow) uint8_t[keyDataSize]();
        if (!a.mpKeyDataBlock) {
            Refuse("no memory for the key data");
            return false;
        }
        a.mKeyDataSize = int32_t(keyDataSize);
    }

    MetaClassDescription* base = GetMetaClassDescription<AnimationValueInterfaceBase>();
    uint8_t* position = a.mpValueBlock;
    for (const TypeEntry& entry : entries) {
        for (uint32_t i = 0; i < entry.mCount; ++i) {
            entry.mpType->Construct(position);
            // The base may not sit at the start of the object, so the cast pointer is used for the
            // value while position keeps stepping from object starts.
            auto* value = static_cast<AnimationValueInterfaceBase*>(entry.mpType->CastToBaseClass(position, base));
            position += entry.mpType->mSize;
            if (!ReadValue(value, true, a.mpKeyDataBlock, a.mKeyDataSize, entry.mParameter))
                return false;
        }
    }
    return true;
}

// Here each type entry is directly followed by its values, so there is no total to size a block
// with: every value is made on the heap, and the count is checked entry by entry.
bool AnimationReader::ReadOlderLayout()
{
    uint32_t typeCount = 0;
    if (mStream.ReadData(&typeCount, 4) != 4)
        return !Failed();
    // A lower bound for both entry forms; one with a Symbol and its count takes at least 12.
    if (!Fits(typeCount, 8, "type entries"))
        return false;
    MetaClassDescription* base = GetMetaClassDescription<AnimationValueInterfaceBase>();
    for (uint32_t t = 0; t < typeCount; ++t) {
        Symbol symbol;
        String storedName;
        if (mAnimation.mVersion == 0) {
            mStream.SerializeString(storedName);
            // Version 0 stores the type as text. Renaming and cleaning it before hashing gives a
            // Symbol that is looked up like a stored one.
            symbol = Symbol(MetaClassDescription::CleanTypeName(RenameOldTypeName(storedName)));
        } else {
            SerializeSymbol(mStream, symbol);
        }
        uint32_t count = 0;
        mStream.ReadData(&count, 4);
        if (Failed())
            return false;
        MetaClassDescription* type = FindValueType(symbol, storedName);
        if (!type)
            return false;
        // The subtraction cannot wrap, because this test keeps the values made within mValueCount,
        // whereas adding a huge count could. With 10 counted and 7 made, an entry of 4 exceeds the
        // remaining 3 and is refused.
        if (count > mValueCount - NewValueCount()) {
            Refuse(String::Format("the type entries hold more values than the %u the file counts", mValueCount));
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            void* object = type->New();
            auto* value =
                object ? static_cast<AnimationValueInterfaceBase*>(type->CastToBaseClass(object, base)) : nullptr;
            if (!value) {
                // The object is not in the list yet, so it has to be freed here.
                if (object)
                    type->Delete(object);
                Refuse(String::Format("a value of the type %s cannot be made", type->GetTypeName().c_str()));
                return false;
            }
            if (!ReadValue(value, false, nullptr, 0, 0))
                return false;
        }
    }
    return true;
}

// Takes over the value: on return it is either destroyed or held by mValues, so callers must not
// free it on failure.
bool AnimationReader::ReadValue(AnimationValueInterfaceBase* value, bool inBlock, uint8_t* arena, int32_t arenaSize,
                                int groupWord)
{
    // Mixers are made by playback for its own use; a file never holds one.
    if (value->AsMixer()) {
        Refuse(String::Format("the type %s is not an animated value",
                              value->GetMetaClassDescription()->GetTypeName().c_str()));
        // A value in the block gets only its destructor, because its memory is part of the larger
        // allocation; a heap value is deleted whole.
        inBlock ? value->~AnimationValueInterfaceBase() : delete value;
        return false;
    }
    // Kept first, so that a failure below destroys it with the others.
    mAnimation.mValues.Add(Ptr<AnimationValueInterfaceBase>(value));
    AnimationValueSerializeContext context;
    context.mpStream = &mStream;
    context.mpArena = arena;
    context.mArenaSize = arenaSize;
    // Each value gets a fresh context, so the running arena position is carried in and back out.
    // If one value leaves it at 24, the next starts from 24.
    context.mArenaUsed = mArenaUsed;
    const MetaOpResult result = value->Serialize(&context, groupWord);
    mArenaUsed = context.mArenaUsed;
    // A value that refuses its bytes says why, without the file's name.
    if (result == eMetaOp_Fail) {
        Refuse(String::Format("a value of the type %s could not be read",
                              value->GetMetaClassDescription()->GetTypeName().c_str()));
        return false;
    }
    // A value can report success although the stream ran out under it.
    return !Failed();
}

// Replaces each value's flags entirely, ownership bits included, which is why Read masks those
// bits afterwards.
bool AnimationReader::ReadFlagWords()
{
    if (!Fits(mValueCount, 4, "flag words"))
        return false;
    for (int i = mFirstNewValue; i < mAnimation.mValues.GetSize(); ++i)
        mStream.ReadData(&mAnimation.mValues[i]->mFlags, 4);
    return !Failed();
}

bool AnimationReader::ReadNames()
{
    uint16_t bytes = 0;
    if (mStream.ReadData(&bytes, 2) != 2)
        return !Failed();
    // The leading 16-bit size chooses the form: zero means plain Symbols, one per value, anything
    // else is the byte length of the coded names.
    if (bytes > 0)
        return ReadHuffmanNames(bytes);
    if (!Fits(mValueCount, SymbolBytes(mStream), "names"))
        return false;
    for (int i = mFirstNewValue; i < mAnimation.mValues.GetSize(); ++i)
        SerializeSymbol(mStream, mAnimation.mValues[i]->mName);
    return !Failed();
}

bool AnimationReader::ReadHuffmanNames(uint32_t bytes)
{
    // The code table belongs to the file the stream reads from, not to the animation, so the same
    // bytes cannot be decoded without it.
    FileInterface* file = mStream.GetFile();
    HuffmanTree* table = file ? file->GetSymbolTable() : nullptr;
    if (!table || !table->GetRoot()) {
        Refuse("its value names are coded with the symbol table of an archive, and it is not read from one that "
               "has one");
        return false;
    }
    if (!Fits(bytes, 1, "bytes of names"))
        return false;
    std::unique_ptr<uint8_t[]> data(new uint8_t[bytes]);
    // Taken in one read, so the stream stands right after the names however many bits the decoding
    // uses.
    if (mStream.ReadData(data.get(), int(bytes)) != int(bytes))
        return !Failed();
    BitBuffer bits;
    bits.SetBuffer(data.get(), bytes);
    for (int i = mFirstNewValue; i < mAnimation.mValues.GetSize(); ++i) {
        mAnimation.mValues[i]->mName = table->DecodeSymbol(bits);
        // Tested after each name, as only the decoding shows how many bits it takes. The name just
        // stored may be wrong, but the refusal makes Read drop all values.
        if (bits.IsPastEnd()) {
            Refuse(String::Format("the coded names end before the %u values do", mValueCount));
            return false;
        }
    }
    return true;
}

// Not negative, since a read only appends to the list.
uint32_t AnimationReader::NewValueCount() const
{
    return uint32_t(mAnimation.mValues.GetSize() - mFirstNewValue);
}
