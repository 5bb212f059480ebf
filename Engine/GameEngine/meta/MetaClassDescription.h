#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaOperationId.h"

class MetaClassDescription;
struct SerializedVersionInfo;
struct MetaSerializePlanEntry;

// Class flags (MetaClassDescription::mFlags).
enum MetaClassFlags : uint32_t {
    eMetaClass_NotSerialized = 0x1, // Serialize and the version CRC leave the type out
    eMetaClass_NoSizeBlock = 0x2,   // members of this type are written without a size block
    eMetaClass_BuiltInValue = 0x4,  // scalars, String, small math values, handles
    eMetaClass_EnumRecord = 0x8,
    eMetaClass_Container = 0x100,
    eMetaClass_HeapDescription = 0x400, // description and name text live on the heap
    eMetaClass_Handle = 0x20000,
    eMetaClass_Initialized = 0x20000000,
};

// Member flags (MetaMemberDescription::mFlags).
enum MetaMemberFlags : uint32_t {
    eMetaMember_NotSerialized = 0x1,
    eMetaMember_NoSizeBlock = 0x2,
    eMetaMember_BaseClass = 0x10,
    eMetaMember_EnumValues = 0x40,
    eMetaMember_TextEnum = 0x80,
    eMetaMember_HeapDescription = 0x400,
    eMetaMember_FlagSet = 0x40000,
    eMetaMember_TypeResolved = 0x10000000,
};

using MetaClassDescriptionGetter = MetaClassDescription* (*)();

// One named value of an enumeration member. Records are pushed at the head of
// the member's list, so the list runs from the last declared value to the first.
struct MetaEnumDescription {
    const char* mName;
    uint32_t mFlags; // 0x400: record and name text are on the heap
    int32_t mValue;
    MetaEnumDescription* mNext;
};

// One named bit of a bit-set member.
struct MetaFlagDescription {
    const char* mName;
    uint32_t mMask;
    MetaFlagDescription* mNext;
};

// One reflected data member. Static records are filled by the owner's
// DescribeMetaClass; all-zero is the state before that.
struct MetaMemberDescription {
    const char* mName;
    uint32_t mOffset;
    uint32_t mFlags;
    MetaClassDescription* mOwner;
    MetaMemberDescription* mNext;
    void* mValues;                        // MetaEnumDescription list (0x40, 0x80) or MetaFlagDescription list (0x40000)
    MetaClassDescriptionGetter mType;     // getter of the member type
    MetaClassDescription* mpResolvedType; // cached result of mType once 0x10000000 is set

    // The member type's description; the getter runs once, later calls read the cache.
    MetaClassDescription* GetMemberTypeDescription();

    MetaEnumDescription* GetEnumValues() const { return static_cast<MetaEnumDescription*>(mValues); }
    MetaFlagDescription* GetFlagValues() const { return static_cast<MetaFlagDescription*>(mValues); }
    // Prepends a static named-value record (values come out last-registered first).
    void AddEnumValue(MetaEnumDescription* record, const char* name, int32_t value);
    void AddFlagValue(MetaFlagDescription* record, const char* name, uint32_t mask);
};

// One row of a member table, for classes that list many members at once.
struct MetaMemberRow {
    const char* mName;
    uint32_t mOffset;
    uint32_t mFlags;
    MetaClassDescriptionGetter mType;
};

// One installed operation; static, owned by the code that installs it.
struct MetaOperationDescription {
    int32_t mId;
    MetaOperation mFunction;
    MetaOperationDescription* mNext;
};

// The six functions that create, copy and destroy objects of a type without
// knowing it at compile time. Any entry may be null.
struct MetaLifecycleTable {
    void* (*New)();
    void (*Delete)(void* object);
    void (*Construct)(void* address);
    void (*CopyConstruct)(void* address, const void* source);
    void (*Destroy)(void* object);
    void (*GetDynamicClassDescription)(void** object, MetaClassDescription** description);
};

// The run-time description of one reflected type. Static descriptions live in
// zero-filled storage: no constructor runs, and eMetaClass_Initialized is the
// only mark of a built description. Used on the main thread only; lookups
// reorder shared lists and take no locks.
class MetaClassDescription {
public:
    const char* mExtension;
    // The type's name literal. Its cleaned form (CleanTypeName) is what type
    // Symbols are computed from, so it must come out byte for byte.
    const char* mTypeName;
    Symbol mTypeSymbol;
    uint32_t mFlags;
    uint32_t mSize;
    SerializedVersionInfo* mVersionInfo;
    MetaMemberDescription* mFirstMember;
    MetaOperationDescription* mFirstOperation;
    MetaClassDescription* mNext;
    const MetaLifecycleTable* mLifecycle;
    MetaSerializePlanEntry* mSerializePlan;

    // First-use set-up: name, Symbol, initialized flag, link at the list head.
    void Initialize(const char* typeName);
    // Zero-fills the description (the state before Initialize).
    void Clear();
    bool IsInitialized() const { return (mFlags & eMetaClass_Initialized) != 0; }

    String GetTypeName() const;
    Symbol GetTypeSymbol() const;
    static String CleanTypeName(const String& name);
    bool MatchesSymbol(Symbol symbol) const;

    // Lookups move a found description to the head of the global list.
    static MetaClassDescription* FindBySymbol(Symbol symbol);
    static MetaClassDescription* FindByExtension(const char* extension);
    // By name in either spelling: the Symbol of the cleaned name.
    static MetaClassDescription* FindByTypeName(const String& name);
    static MetaClassDescription* GetFirstDescription();

    MetaMemberDescription* FindMember(const String& name) const;
    // Appends a static member record; `getter` is the member type's getter.
    MetaMemberDescription* AddMember(MetaMemberDescription* member, const char* name, uint32_t offset, uint32_t flags,
                                     MetaClassDescriptionGetter getter);
    // Appends the rows in order, each into its static record of `records`
    // (as many as there are rows).
    template <size_t N>
    void AddMembers(MetaMemberDescription (&records)[N], const MetaMemberRow (&rows)[N])
    {
        for (size_t i = 0; i < N; ++i)
            AddMember(&records[i], rows[i].mName, rows[i].mOffset, rows[i].mFlags, rows[i].mType);
    }

    // Lifecycle dispatch; each tolerates a missing table or entry.
    void* New() const;
    void Delete(void* object) const;
    void Construct(void* address) const;
    void CopyConstruct(void* address, const void* source) const;
    void Destroy(void* object) const;
    void GetDynamicClassDescription(void** object, MetaClassDescription** description) const;

    void* CastToBaseClass(void* object, const MetaClassDescription* base);
    bool IsDerivedFrom(const MetaClassDescription* base);

    // The first record installed for an id stays in force.
    void InstallSpecializedOperation(MetaOperationDescription* record);
    void InstallSpecializedOperation(MetaOperationDescription* record, int id, MetaOperation function);
    // The implementation under `id`, or null; a found record moves to the head.
    MetaOperation GetOperation(int id);

    // Runs operation `id` on every member (found implementation, else
    // `fallback`, else 2). Every member is visited; false when any call gave 0.
    static bool ApplyToMembers(void* object, MetaClassDescription* type, MetaMemberDescription* member, int id,
                               MetaOperation fallback, void* userData);

    // The type's layout fingerprint, built once and cached; never null.
    static SerializedVersionInfo* GetSerializedVersionInfo(MetaClassDescription* type);

    // Start-up pass that builds the common descriptions.
    static void RegisterAll();
    // Engine shutdown: empties the list; static descriptions read as unbuilt
    // afterwards and rebuild on their getter's next call.
    static void ShutdownAll();
};

// Byte offset of a data member in classes where offsetof is not available
// (polymorphic or otherwise not standard-layout), measured on a default object.
template <class C, class M>
uint32_t MetaMemberOffset(M C::*member)
{
    const C object{};
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&(object.*member)) -
                                 reinterpret_cast<const char*>(&object));
}

// Runs operation `id` of `type` on the object: the type's own implementation,
// else `fallback` (2 when that is null too).
MetaOpResult PerformMetaOperation(void* object, MetaClassDescription* type, MetaMemberDescription* member, int id,
                                  MetaOperation fallback, void* userData);

// The name with retired type names replaced (old streams name types by text).
String RenameOldTypeName(const String& name);
