/*
 * Keeps the run-time registry of type descriptions and the lookups over it. A type enters the list
 * when its description is initialized; searches by symbol or extension move what they find to the
 * front, so repeated requests are short. A description links members, operations and named values
 * as lists of records its callers supply, and casts, member walks and operation calls follow those
 * links. Lookups therefore rewrite shared links and need the same exclusive access as
 * registration. Shutdown walks the whole structure, frees or zeroes the records and empties the
 * list.
 */
#include "meta/MetaClassDescription.h"

#include <cstring>
#include <string>

#include "core/memory/Heap.h"
#include "meta/MetaSerializePlan.h"
#include "meta/SerializedVersionInfo.h"

namespace {

// Head of the list of every built description. Constant-initialized, so a
// getter that runs during another file's static initialization still finds it.
MetaClassDescription* sFirstDescription = nullptr;

// Symbol of an old name that stored files still carry for the phoneme map.
constexpr uint64_t kOldPhonemeMapSymbol = 0x864794AA58A0278Bull;
constexpr const char* kPhonemeMapTypeName = "Map<Symbol,PhonemeTable::PhonemeEntry,less<Symbol>>";

// Audio file extensions that lead to the sound data type when no type claims them.
constexpr const char* kSoundExtensions[] = {"wav", "vox", "aud", "mp3", "ogg", "aif", "wma", "wmv", "mid", "mod"};

// Works in one pass over the source text, so pieces that join up after a cut are not examined
// again. `what` must not be empty, or pos would never move on.
void RemoveAll(std::string& text, const char* what)
{
    const size_t n = std::strlen(what);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        const size_t hit = text.find(what, pos);
        if (hit == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, hit - pos);
        pos = hit + n;
    }
    text.swap(out);
}

// Gives the spelling that type symbols are made from: "class Map<struct Foo, int>" becomes
// "Map<Foo,int>". The keywords are removed together with their trailing space, so they must go
// before the lone spaces do; otherwise "class Foo" would end as "classFoo".
std::string CleanName(const char* name)
{
    std::string text = name ? name : "";
    RemoveAll(text, "class ");
    RemoveAll(text, "struct ");
    RemoveAll(text, "std::");
    RemoveAll(text, " ");
    return text;
}

// Folds only A to Z, whatever the locale; other bytes must match exactly.
bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

// Unlinks `found` (which follows `previous`, or is the head when that is null)
// and relinks it as the new head.
void MoveToFront(MetaClassDescription* previous, MetaClassDescription* found)
{
    if (!previous)
        return;
    previous->mNext = found->mNext;
    found->mNext = sFirstDescription;
    sFirstDescription = found;
}

} // namespace

// The type is asked for on first use, not when the member is added, so types can refer to each
// other while being described. The flag, not the pointer, marks the answer as known, so a null
// type is not asked for again.
MetaClassDescription* MetaMemberDescription::GetMemberTypeDescription()
{
    if (!(mFlags & eMetaMember_TypeResolved)) {
        mpResolvedType = mType ? mType() : nullptr;
        mFlags |= eMetaMember_TypeResolved;
    }
    return mpResolvedType;
}

// Links the caller's record at the head, so values added as A then B are listed B, A. The name is
// kept by pointer. Zero flags make ShutdownAll clear the record instead of freeing it.
void MetaMemberDescription::AddEnumValue(MetaEnumDescription* record, const char* name, int32_t value)
{
    record->mName = name;
    record->mFlags = 0;
    record->mValue = value;
    record->mNext = GetEnumValues();
    mValues = record;
}

void MetaMemberDescription::AddFlagValue(MetaFlagDescription* record, const char* name, uint32_t mask)
{
    record->mName = name;
    record->mMask = mask;
    record->mNext = GetFlagValues();
    mValues = record;
}

// Must run once per build: linking a description that is already in the list would turn the list
// into a loop. Flags are or-ed in, so those preset by the getter survive. `typeName` is kept by
// pointer and must outlive the description.
void MetaClassDescription::Initialize(const char* typeName)
{
    mTypeName = typeName;
    mTypeSymbol = Symbol(CleanName(typeName).c_str());
    mFlags |= eMetaClass_Initialized;
    mNext = sFirstDescription;
    sFirstDescription = this;
}

// Zeroing also drops the initialized flag, so the next request through the getter builds the
// description again. Whatever the fields own must be released first.
void MetaClassDescription::Clear()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

String MetaClassDescription::GetTypeName() const
{
    return String(CleanName(mTypeName).c_str());
}

Symbol MetaClassDescription::GetTypeSymbol() const
{
    return Symbol(CleanName(mTypeName).c_str());
}

String MetaClassDescription::CleanTypeName(const String& name)
{
    return String(CleanName(name.c_str()).c_str());
}

bool MetaClassDescription::MatchesSymbol(Symbol symbol) const
{
    return mTypeSymbol == symbol;
}

MetaClassDescription* MetaClassDescription::FindBySymbol(Symbol symbol)
{
    MetaClassDescription* previous = nullptr;
    for (MetaClassDescription* d = sFirstDescription; d; previous = d, d = d->mNext) {
        if (d->mTypeSymbol == symbol) {
            MoveToFront(previous, d);
            return d;
        }
    }
    // The old symbol is looked up again under the current name. The comparison before the call
    // keeps the recursion to one step.
    if (symbol.mCrc64 == kOldPhonemeMapSymbol) {
        const Symbol current(kPhonemeMapTypeName);
        if (!(current == symbol))
            return FindBySymbol(current);
    }
    return nullptr;
}

MetaClassDescription* MetaClassDescription::FindByExtension(const char* extension)
{
    if (!extension || !*extension)
        return nullptr;
    MetaClassDescription* previous = nullptr;
    for (MetaClassDescription* d = sFirstDescription; d; previous = d, d = d->mNext) {
        if (d->mExtension && EqualsIgnoringAsciiCase(d->mExtension, extension)) {
            MoveToFront(previous, d);
            return d;
        }
    }
    // Tried only when no registered type claims the extension. Unlike the loop above, this
    // comparison is case-sensitive.
    for (const char* sound : kSoundExtensions) {
        if (std::strcmp(sound, extension) == 0)
            return FindBySymbol(Symbol("SoundData"));
    }
    return nullptr;
}

MetaClassDescription* MetaClassDescription::FindByTypeName(const String& name)
{
    return FindBySymbol(Symbol(CleanName(name.c_str()).c_str()));
}

MetaClassDescription* MetaClassDescription::GetFirstDescription()
{
    return sFirstDescription;
}

// Searches this type's own list; a base class appears there as a single member, and the members
// inside it are not searched.
MetaMemberDescription* MetaClassDescription::FindMember(const String& name) const
{
    const char* wanted = name.c_str();
    const size_t length = std::strlen(wanted);
    for (MetaMemberDescription* m = mFirstMember; m; m = m->mNext) {
        if (m->mName && std::strlen(m->mName) == length && std::memcmp(m->mName, wanted, length) == 0)
            return m;
    }
    return nullptr;
}

// Appends at the tail, so members keep the order of the calls. Every field is reset, including
// mValues, so named values must be added after this call. The record must not be linked already:
// resetting mNext would cut off whatever follows it.
MetaMemberDescription* MetaClassDescription::AddMember(MetaMemberDescription* member, const char* name, uint32_t offset,
                                                       uint32_t flags, MetaClassDescriptionGetter getter)
{
    member->mName = name;
    member->mOffset = offset;
    member->mFlags = flags;
    member->mOwner = this;
    member->mNext = nullptr;
    member->mValues = nullptr;
    member->mType = getter;
    member->mpResolvedType = nullptr;
    MetaMemberDescription** link = &mFirstMember;
    while (*link)
        link = &(*link)->mNext;
    *link = member;
    return member;
}

// A type without a lifecycle table, or with an empty New slot, cannot be made this way, so callers
// must be ready for null.
void* MetaClassDescription::New() const
{
    if (!mLifecycle || !mLifecycle->New)
        return nullptr;
    return mLifecycle->New();
}

void MetaClassDescription::Delete(void* object) const
{
    if (object && mLifecycle && mLifecycle->Delete)
        mLifecycle->Delete(object);
}

void MetaClassDescription::Construct(void* address) const
{
    if (mLifecycle && mLifecycle->Construct)
        mLifecycle->Construct(address);
}

void MetaClassDescription::CopyConstruct(void* address, const void* source) const
{
    if (mLifecycle && mLifecycle->CopyConstruct)
        mLifecycle->CopyConstruct(address, source);
}

void MetaClassDescription::Destroy(void* object) const
{
    if (object && mLifecycle && mLifecycle->Destroy)
        mLifecycle->Destroy(object);
}

void MetaClassDescription::GetDynamicClassDescription(void** object, MetaClassDescription** description) const
{
    // Without this entry both arguments stay as the caller set them.
    if (mLifecycle && mLifecycle->GetDynamicClassDescription)
        mLifecycle->GetDynamicClassDescription(object, description);
}

// Searches the base-class members depth first and adds their offsets on the way: a base at offset
// 8 with its own base at offset 4 gives object + 12. Null means that `base` was not found, so
// `object` itself must not be null. If `base` occurs more than once, the first in member order is
// returned.
void* MetaClassDescription::CastToBaseClass(void* object, const MetaClassDescription* base)
{
    if (this == base)
        return object;
    for (MetaMemberDescription* m = mFirstMember; m; m = m->mNext) {
        if (!(m->mFlags & eMetaMember_BaseClass))
            continue;
        MetaClassDescription* type = m->GetMemberTypeDescription();
        if (!type)
            continue;
        if (void* part = type->CastToBaseClass(static_cast<char*>(object) + m->mOffset, base))
            return part;
    }
    return nullptr;
}

bool MetaClassDescription::IsDerivedFrom(const MetaClassDescription* base)
{
    if (this == base)
        return true;
    if (!base)
        return false;
    for (MetaMemberDescription* m = mFirstMember; m; m = m->mNext) {
        if (!(m->mFlags & eMetaMember_BaseClass))
            continue;
        MetaClassDescription* type = m->GetMemberTypeDescription();
        if (type && type->IsDerivedFrom(base))
            return true;
    }
    return false;
}

// The first operation installed for an id stays; a later record with the same id is left unlinked.
void MetaClassDescription::InstallSpecializedOperation(MetaOperationDescription* record)
{
    for (MetaOperationDescription* op = mFirstOperation; op; op = op->mNext) {
        if (op->mId == record->mId)
            return;
    }
    record->mNext = mFirstOperation;
    mFirstOperation = record;
}

void MetaClassDescription::InstallSpecializedOperation(MetaOperationDescription* record, int id, MetaOperation function)
{
    // A record already linked on this type keeps its place; rewriting its id
    // would corrupt the list it is in.
    for (MetaOperationDescription* op = mFirstOperation; op; op = op->mNext) {
        if (op == record || op->mId == id)
            return;
    }
    record->mId = id;
    record->mFunction = function;
    InstallSpecializedOperation(record);
}

MetaOperation MetaClassDescription::GetOperation(int id)
{
    MetaOperationDescription* previous = nullptr;
    for (MetaOperationDescription* op = mFirstOperation; op; previous = op, op = op->mNext) {
        if (op->mId == id) {
            // Moving the hit to the front makes an operation applied to many objects in a row
            // quick to find. The order of this list thus carries no meaning.
            if (previous) {
                previous->mNext = op->mNext;
                op->mNext = mFirstOperation;
                mFirstOperation = op;
            }
            return op->mFunction;
        }
    }
    return nullptr;
}

bool MetaClassDescription::ApplyToMembers(void* object, MetaClassDescription* type, MetaMemberDescription*, int id,
                                          MetaOperation fallback, void* userData)
{
    bool result = true;
    if (!type)
        return result;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext) {
        MetaClassDescription* memberType = m->GetMemberTypeDescription();
        if (!memberType)
            continue;
        // The member type's own operation takes precedence over the fallback. Base classes are
        // members too, so they take part in the walk.
        MetaOperation function = memberType->GetOperation(id);
        if (!function)
            function = fallback;
        MetaOpResult r = eMetaOp_NotImplemented;
        if (function)
            r = function(static_cast<char*>(object) + m->mOffset, memberType, m, userData);
        // The call is made before the results are combined, so a failure does not stop the walk:
        // succeed, fail, succeed gives false after all three calls. Not implemented does not count
        // as a failure.
        result = result && r != eMetaOp_Fail;
    }
    return result;
}

MetaOpResult PerformMetaOperation(void* object, MetaClassDescription* type, MetaMemberDescription* member, int id,
                                  MetaOperation fallback, void* userData)
{
    // A null type is accepted and leads straight to the fallback, which then receives that null.
    MetaOperation function = type ? type->GetOperation(id) : nullptr;
    if (!function)
        function = fallback;
    if (!function)
        return eMetaOp_NotImplemented;
    return function(object, type, member, userData);
}

// Children go before their parents, and each next pointer is read before its record is freed or
// zeroed, since either destroys the link. Pointers to descriptions or members obtained earlier
// must not be used afterwards.
void MetaClassDescription::ShutdownAll()
{
    MetaClassDescription* d = sFirstDescription;
    while (d) {
        MetaClassDescription* next = d->mNext;
        delete d->mVersionInfo;
        d->mVersionInfo = nullptr;

        MetaMemberDescription* m = d->mFirstMember;
        while (m) {
            MetaMemberDescription* nextMember = m->mNext;
            // The member's flags tell which kind of record mValues heads, so the values are
            // handled before the member itself is wiped.
            if (m->mFlags & (eMetaMember_EnumValues | eMetaMember_TextEnum)) {
                MetaEnumDescription* e = m->GetEnumValues();
                while (e) {
                    MetaEnumDescription* nextValue = e->mNext;
                    // This bit marks a record whose name and storage are both released through
                    // Heap; AddEnumValue leaves it unset.
                    if (e->mFlags & 0x400) {
                        Heap::Free(const_cast<char*>(e->mName));
                        Heap::Free(e);
                    } else {
                        std::memset(static_cast<void*>(e), 0, sizeof(*e));
                    }
                    e = nextValue;
                }
            } else if (m->mFlags & eMetaMember_FlagSet) {
                MetaFlagDescription* f = m->GetFlagValues();
                while (f) {
                    MetaFlagDescription* nextValue = f->mNext;
                    std::memset(static_cast<void*>(f), 0, sizeof(*f));
                    f = nextValue;
                }
            }
            if (m->mFlags & eMetaMember_HeapDescription)
                Heap::Free(m);
            else
                std::memset(static_cast<void*>(m), 0, sizeof(*m));
            m = nextMember;
        }

        if (d->mFlags & eMetaClass_HeapDescription) {
            Heap::Free(const_cast<char*>(d->mTypeName));
            Heap::Free(d);
        } else {
            d->Clear();
        }
        d = next;
    }
    sFirstDescription = nullptr;
    MetaSerializePlan::ReleaseAll();
}

// Replaces old type names, also inside a longer name: "Handle<D3DTexture>" becomes
// "Handle<Z6Texture>". Each pair changes its first occurrence only.
String RenameOldTypeName(const String& name)
{
    static constexpr const char* kRenames[][2] = {
        {"D3DTexture", "Z6Texture"},
        {"D3DVertexBuffer", "Z6VertexBuffer"},
        {"D3DIndexBuffer", "Z6IndexBuffer"},
        {"D3DPixelShader", "Z6PixelShader"},
        {"Z6VertexBufferSample<Z6PositionSampleData>", "Z6VertexBufferSample<Z6PositionSampleData,Z6HeapAllocator>"},
        {"Z6VertexBufferSample<Z6NormalSampleData>", "Z6VertexBufferSample<Z6NormalSampleData,Z6HeapAllocator>"},
    };
    std::string text = name.c_str();
    // The sample patterns include the closing bracket, so a name that already has the allocator
    // argument does not match and passes unchanged.
    for (const auto& pair : kRenames) {
        const size_t hit = text.find(pair[0]);
        if (hit != std::string::npos)
            text.replace(hit, std::strlen(pair[0]), pair[1]);
    }
    return String(text.c_str());
}
