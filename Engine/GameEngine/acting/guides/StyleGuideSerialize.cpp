// A style guide's place in the "style" file: its members, then (in the
// current form) the count of its classes and each class. An older file holds
// the classes by value among the members and a default class by index; a read
// moves them into the guide and says it did. Ids and the default class are
// repaired with the warnings below; what cannot be read fails the read with one
// line, and the classes it added go again.
#include "acting/ActingConsole.h"
#include "acting/ActingReadFailure.h"
#include "acting/guides/StyleGuide.h"
#include "acting/palettes/DependentResources.h"
#include "core/console/ConsoleBase.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

constexpr const char* kOperation = "StyleGuide::MetaOperation_Serialize";
// The fewest bytes a stored palette class takes.
constexpr int64_t kMinClassBytes = 16;

// The stream decides the direction, so the reader and the writer share this and cannot drift apart
// in how a class is laid out.
MetaOpResult SerializeClass(ActingPaletteClass* paletteClass, MetaStream& stream)
{
    return PerformMetaOperation(paletteClass, ::GetMetaClassDescription<ActingPaletteClass>(), nullptr,
                                eMetaOpSerialize, &MetaOperation_Serialize, &stream);
}

} // namespace

// Reads one guide in a fixed order: members, then classes in whichever form the flag tells, then
// repairs. A step that finds the data unreadable returns through Fail, which reports the problem
// and empties the guide of classes.
class StyleGuideReader {
public:
    StyleGuideReader(StyleGuide& guide, MetaStream& stream) : mGuide(guide), mStream(stream) {}

    bool Read()
    {
        // Both class lists are emptied first, so reading into a guide that is already filled
        // replaces its classes instead of adding to them.
        mGuide.ClearPaletteClasses();
        mGuide.mPaletteClasses.Clear();
        if (::MetaOperation_Serialize(&mGuide, ::GetMetaClassDescription<StyleGuide>(), nullptr, &mStream) ==
                eMetaOp_Fail ||
            mStream.HasFailed())
            return Fail("the members of the style guide cannot be read");
        // The flag has just come from the stream and must be tested before it is set below; clear
        // means the older form, with no count or classes after the members.
        const bool converted = !mGuide.mFlags.Test(StyleGuide::kClassesFollow);
        if (converted)
            ConvertOlderClasses();
        // Set for both forms, since the guide in memory now holds its classes the current way.
        mGuide.mFlags.Set(StyleGuide::kClassesFollow);
        if (!converted && !ReadClasses())
            return false;
        Repair(converted);
        return true;
    }

private:
    // The classes held by value move into the guide, keeping their ids.
    void ConvertOlderClasses()
    {
        for (const ActingPaletteClass& older : mGuide.mPaletteClasses) {
            const int id = older.miUniqueID;
            ActingPaletteClass* paletteClass = mGuide.AddPaletteClass(false);
            if (!paletteClass)
                break;
            older.CopyTo(*paletteClass, mGuide, mGuide.GetOverridesHandle());
            // AddPaletteClass handed out a fresh id, so the stored one is put back after the copy;
            // references that name the class by id still find it.
            paletteClass->miUniqueID = id;
        }
        // The by-value copies go, or the next write would store these classes twice.
        mGuide.mPaletteClasses.Clear();
    }

    // Adding a class takes an id from the generator; the stored next id stays.
    bool ReadClasses()
    {
        int32_t count = 0;
        if (mStream.ReadData(&count, sizeof(count)) != int(sizeof(count)))
            return Fail("the palette class count is missing");
        // Rejects a damaged count before anything is allocated. Ten classes need at least 160
        // bytes, so 159 left fails and exactly 160 passes. The product is taken in 64 bits because
        // a count of 268435456 times 16 would overflow 32.
        if (count < 0 || int64_t(count) * kMinClassBytes > mStream.GetBytesLeftInBlock())
            return Fail(String::Format("%d palette classes do not fit the stream", int(count)));
        const int next = mGuide.miNextUniqueID;
        for (int32_t i = 0; i < count; ++i) {
            ActingPaletteClass* paletteClass = mGuide.AddPaletteClass(false);
            // The stream is asked as well as the result, as either can show the failure. The
            // message counts from one.
            if (!paletteClass || SerializeClass(paletteClass, mStream) == eMetaOp_Fail || mStream.HasFailed())
                return Fail(String::Format("palette class %d of %d cannot be read", int(i + 1), int(count)));
        }
        mGuide.miNextUniqueID = next;
        return true;
    }

    // Class ids are repaired first, because the default is then stored as a copy of one of them.
    // The parameter starts as whether the older form was read and also becomes true when a default
    // index is converted; it decides the closing message.
    void Repair(bool updated)
    {
        const String stream = ActingQuoted(mStream.GetFileName());
        ConsoleBase* console = nullptr;
        for (Ptr<ActingPaletteClass>& paletteClass : mGuide.mPaletteClassPtrs) {
            // Valid ids start at 1, so 0 and negative ids are replaced.
            if (paletteClass->miUniqueID >= 1)
                continue;
            if ((console = ActingConsole()))
                *console << "Warning: While serializing ActingPaletteClass "
                         << ActingQuoted(paletteClass->mName).c_str() << ", unique ID not found.  Updating...\n";
            paletteClass->miUniqueID = mGuide.NextUniqueID(true);
        }
        // Null for a guide without classes; the default id then stays as it was read.
        ActingPaletteClass* first = mGuide.GetPaletteClass(0);
        // A stored index takes precedence over a stored id. With class ids 4, 9 and 11, index 2
        // gives default id 11, while index 5 matches no class and falls back to 4 with a warning.
        if (mGuide.mDefPaletteClassIndex != -1) {
            if (ActingPaletteClass* byIndex = mGuide.GetPaletteClass(mGuide.mDefPaletteClassIndex)) {
                mGuide.mDefPaletteClassID = byIndex->miUniqueID;
            } else if (first) {
                mGuide.mDefPaletteClassID = first->miUniqueID;
                if ((console = ActingConsole()))
                    *console << "Warning, invalid default palette class specified for StyleGuide " << stream.c_str()
                             << ".  Setting default to be ActingPaletteClass " << ActingQuoted(first->mName).c_str()
                             << "\n";
            }
            mGuide.mDefPaletteClassIndex = -1;
            updated = true;
        }
        // Catches a default id that matches no class, whether it was never set or names a class
        // that is not there.
        if (first && !mGuide.GetDefaultPaletteClass()) {
            mGuide.mDefPaletteClassID = first->miUniqueID;
            if ((console = ActingConsole()))
                *console << "Warning, no default palette class specified for StyleGuide " << stream.c_str()
                         << ".  Setting default to be ActingPaletteClass " << ActingQuoted(first->mName).c_str()
                         << "\n";
        }
        mGuide.LinkBelow(mGuide.mPaletteClassPtrs);
        if (updated && (console = ActingConsole()))
            *console << "Updated StyleGuide: " << stream.c_str() << " to most recent version.\n";
    }

    // Nothing this read made stays.
    bool Fail(const String& problem)
    {
        ActingReadFailure::Report(mStream, kOperation, problem);
        mGuide.ClearPaletteClasses();
        mGuide.mPaletteClasses.Clear();
        // The default fields are reset too, since they would otherwise name classes that were just
        // cleared.
        mGuide.mDefPaletteClassID = -1;
        mGuide.mDefPaletteClassIndex = -1;
        return false;
    }

    StyleGuide& mGuide;
    MetaStream& mStream;
};

// Reading is handed to StyleGuideReader. Writing must keep the order that the reader expects:
// members, count, then each class.
MetaOpResult StyleGuide::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                 void* pUserData)
{
    auto* guide = static_cast<StyleGuide*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!guide || !stream)
        return eMetaOp_Fail;
    ActingReadFailure read;
    if (stream->IsReading())
        return StyleGuideReader(*guide, *stream).Read() ? eMetaOp_Succeed : eMetaOp_Fail;

    // Set before the members are written, because the flag travels among them and tells a reader
    // that a count and classes follow.
    guide->mFlags.Set(kClassesFollow);
    bool ok =
        ::MetaOperation_Serialize(guide, ::GetMetaClassDescription<StyleGuide>(), nullptr, stream) != eMetaOp_Fail;
    int32_t count = guide->GetPaletteClassCount();
    stream->WriteData(&count, sizeof(count));
    // SerializeClass stands left of the &&, so one failed class does not keep the others from
    // being written after a count that includes them.
    for (Ptr<ActingPaletteClass>& paletteClass : guide->mPaletteClassPtrs)
        ok = SerializeClass(paletteClass.get(), *stream) != eMetaOp_Fail && ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaOpResult StyleGuide::MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                              void* pUserData)
{
    auto* guide = static_cast<StyleGuide*>(pObj);
    if (!guide)
        return eMetaOp_Fail;
    bool ok = true;
    MetaClassDescription* type = ::GetMetaClassDescription<ActingPaletteClass>();
    // As in the write, the call comes first so that every class is asked to load even after one
    // has failed.
    for (Ptr<ActingPaletteClass>& paletteClass : guide->mPaletteClassPtrs)
        ok = LoadDependentResources(paletteClass.get(), type, pUserData) && ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaOpResult StyleGuide::MetaOperation_CollectResourceNames(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                            void* pUserData)
{
    auto* guide = static_cast<StyleGuide*>(pObj);
    // The caller must pass a Set<String>; the cast cannot check it.
    auto* names = static_cast<Set<String>*>(pUserData);
    if (!guide || !names)
        return eMetaOp_Fail;
    guide->CollectResourceNames(*names);
    return eMetaOp_Succeed;
}
