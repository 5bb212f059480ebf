/*
 * Exercises the registry of type descriptions: how names are cleaned and renamed, how descriptions
 * are found, cast and used to create objects, and how they are torn down and rebuilt. A getter
 * builds a description on first use and links it into one process-wide list, which successful
 * lookups reorder. The tests share that list, so those that call ShutdownAll register the engine
 * types again at the end, and some checks first ask whether a type is already there. The later
 * suites cover serialize plans, the registered names and records that report their own
 * description.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory/Heap.h"
#include "core/seams/MetaTypeSeam.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/text/TextBuffer.h"
#include "Install/EngineInstall.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerializePlan.h"
#include "meta/SerializedVersionInfo.h"
#include "MetaTestTypes.h"

namespace {

// Carries an extension and nothing else, so that a lookup by extension has a target of its own.
// The text is stored in lower case and searched for in other spellings.
struct ExtensionType {
    static const char* GetMetaTypeName() { return "MetaTest::ExtensionType"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mExtension = "vtestres";
        return d;
    }
};

// Stand-ins named like the two types the lookups fall back to.
struct SoundDataLike {
    static const char* GetMetaTypeName() { return "SoundData"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d) { return d; }
};

struct PhonemeMapLike {
    static const char* GetMetaTypeName() { return "Map<Symbol,PhonemeTable::PhonemeEntry,less<Symbol>>"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d) { return d; }
};

// Its one member has three named values, registered as 1, 2, 3, to show the order in which the
// list returns them.
struct EnumHolder {
    int mMode = 0;
    static const char* GetMetaTypeName() { return "MetaTest::EnumHolder"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // Static, because the description links to these records and does not copy them into
        // storage of its own.
        static MetaMemberDescription sMode;
        static MetaEnumDescription sOne, sTwo, sThree;
        // mMode is the first field of a plain struct, so its offset is 0.
        MetaMemberDescription* m =
            d->AddMember(&sMode, "mMode", 0, eMetaMember_EnumValues, &GetMetaClassDescription<int>);
        m->AddEnumValue(&sOne, "eOne", 1);
        m->AddEnumValue(&sTwo, "eTwo", 2);
        m->AddEnumValue(&sThree, "eThree", 3);
        return d;
    }
};

// Walks the list by hand, since FindBySymbol would move the description it finds to the front and
// so change the list under test.
bool IsInList(const MetaClassDescription* wanted)
{
    for (MetaClassDescription* d = MetaClassDescription::GetFirstDescription(); d; d = d->mNext) {
        if (d == wanted)
            return true;
    }
    return false;
}

TEST(MetaClassDescriptionTest, CleanTypeNameRemovesPrefixesNamespacesAndBlanks)
{
    struct Row {
        const char* raw;
        const char* clean;
    };
    // The first row shows all the steps: "class ", "struct " and "std::" go, and so do the blanks,
    // including the one between the closing brackets. Other scopes stay, as in
    // "KeyframedValue<float>::Sample".
    const Row rows[] = {
        {"class Map<class String,int,struct std::less<class String> >", "Map<String,int,less<String>>"},
        {"unsigned __int64", "unsigned__int64"},
        {"unsigned int", "unsignedint"},
        {"class DCArray<class KeyframedValue<float>::Sample>", "DCArray<KeyframedValue<float>::Sample>"},
        {"struct Vector3", "Vector3"},
        {"class std::basic_string", "basic_string"},
        {"int", "int"},
        {"", ""},
        // "class " goes before "struct ": a struct keyword glued to it stays half.
        {"subclass Foo", "subFoo"},
        {"class struct X", "X"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(std::string(MetaClassDescription::CleanTypeName(String(row.raw)).c_str()), row.clean) << row.raw;
}

TEST(MetaClassDescriptionTest, RenameOldTypeNameReplacesFirstOccurrenceOfEachOldName)
{
    struct Row {
        const char* in;
        const char* out;
    };
    // One replacement is made per old name, so in the map row the second D3DTexture stays. The
    // sample rows gain an allocator argument instead of a new name. Matching is case-sensitive,
    // which leaves "d3dtexture" alone.
    const Row rows[] = {
        {"DCArray<D3DTexture>", "DCArray<Z6Texture>"},
        {"Map<D3DTexture,D3DTexture>", "Map<Z6Texture,D3DTexture>"},
        {"D3DVertexBuffer", "Z6VertexBuffer"},
        {"D3DIndexBuffer", "Z6IndexBuffer"},
        {"D3DPixelShader", "Z6PixelShader"},
        {"Z6VertexBufferSample<Z6PositionSampleData>", "Z6VertexBufferSample<Z6PositionSampleData,Z6HeapAllocator>"},
        {"Z6VertexBufferSample<Z6NormalSampleData>", "Z6VertexBufferSample<Z6NormalSampleData,Z6HeapAllocator>"},
        // The rename of a vertex buffer runs before the sample rule and changes nothing inside it.
        {"d3dtexture", "d3dtexture"},
        {"String", "String"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(std::string(RenameOldTypeName(String(row.in)).c_str()), row.out) << row.in;
}

TEST(MetaClassDescriptionTest, ScalarGetterPresetsFlagsAndReturnsSameDescription)
{
    MetaClassDescription* d = GetMetaClassDescription<int>();
    // 0x6 is there although nothing in this test sets it: the getter presets the flags of a scalar
    // along with the initialized bit.
    EXPECT_EQ(d->mFlags, 0x6u | eMetaClass_Initialized);
    EXPECT_EQ(d->mSize, 4u);
    // Repeated calls return the same address, so descriptions can be compared by pointer.
    EXPECT_EQ(d, GetMetaClassDescription<int>());
    EXPECT_EQ(std::string(d->GetTypeName().c_str()), "int");
    EXPECT_EQ(d->mTypeSymbol, Symbol("int"));

    MetaClassDescription* s = GetMetaClassDescription<String>();
    EXPECT_EQ(s->mFlags, 0x4u | eMetaClass_Initialized);

    EXPECT_EQ(GetMetaClassDescription<Symbol>(), GetMetaClassDescription<Symbol>());
}

TEST(MetaClassDescriptionTest, BuiltInNamesKeepTheirSpelling)
{
    struct Row {
        MetaClassDescription* d;
        const char* clean;
        uint32_t size;
    };
    // The sizes of String and of the pointers come from sizeof because they vary with the
    // platform; the others are fixed by the stored format. Names appear as cleaned, without
    // blanks.
    const Row rows[] = {
        {GetMetaClassDescription<bool>(), "bool", 1},
        {GetMetaClassDescription<char>(), "char", 1},
        {GetMetaClassDescription<unsigned char>(), "unsignedchar", 1},
        {GetMetaClassDescription<short>(), "short", 2},
        {GetMetaClassDescription<unsigned short>(), "unsignedshort", 2},
        {GetMetaClassDescription<int>(), "int", 4},
        {GetMetaClassDescription<unsigned int>(), "unsignedint", 4},
        {GetMetaClassDescription<Long32>(), "long", 4},
        {GetMetaClassDescription<ULong32>(), "unsignedlong", 4},
        {GetMetaClassDescription<int64_t>(), "__int64", 8},
        {GetMetaClassDescription<uint64_t>(), "unsigned__int64", 8},
        {GetMetaClassDescription<float>(), "float", 4},
        {GetMetaClassDescription<double>(), "double", 8},
        {GetMetaClassDescription<String>(), "String", static_cast<uint32_t>(sizeof(String))},
        {GetMetaClassDescription<Symbol>(), "Symbol", 8},
        {GetMetaClassDescription<void*>(), "void*", static_cast<uint32_t>(sizeof(void*))},
        {GetMetaClassDescription<meta_test::Base*>(), "MetaTest::Base*", static_cast<uint32_t>(sizeof(void*))},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(std::string(row.d->GetTypeName().c_str()), row.clean);
        // The symbol is made from the cleaned name, so a lookup needs "unsignedint" and not
        // "unsigned int".
        EXPECT_EQ(row.d->mTypeSymbol, Symbol(row.clean)) << row.clean;
        EXPECT_EQ(row.d->mSize, row.size) << row.clean;
    }
    // "long" and "int" are distinct types; raw pointers get nothing beyond name and size.
    EXPECT_NE(GetMetaClassDescription<Long32>(), GetMetaClassDescription<int>());
    // Without a lifecycle table such a description cannot create or destroy anything.
    EXPECT_EQ(GetMetaClassDescription<void*>()->mLifecycle, nullptr);
    EXPECT_EQ(GetMetaClassDescription<void*>()->mFlags, eMetaClass_Initialized);
}

TEST(MetaClassDescriptionTest, TemplateNamesComposeFromArgumentNames)
{
    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // of the template list.
    EXPECT_STREQ((MetaTemplateTypeName<String, int, std::less<String>>("Map")), "Map<String,int,less<String>>");
    // Composed names keep the blank in "unsigned int"; CleanTypeName removes it, as the next check
    // shows for another type.
    EXPECT_STREQ(MetaTemplateTypeName<unsigned int>("DCArray"), "DCArray<unsigned int>");
    EXPECT_EQ(std::string(MetaClassDescription::CleanTypeName(String(MetaTemplateTypeName<ULong32>("Set"))).c_str()),
              "Set<unsignedlong>");
    EXPECT_STREQ(MetaComposeNestedTypeName(MetaTemplateTypeName<float>("KeyframedValue"), "Sample"),
                 "KeyframedValue<float>::Sample");
    EXPECT_STREQ(MetaComposeTemplateTypeName("SArray", {"int", "8"}), "SArray<int,8>");
    // One stored text per name.
    EXPECT_EQ(MetaTemplateTypeName<int>("DCArray"), MetaTemplateTypeName<int>("DCArray"));
}

TEST(MetaClassDescriptionTest, SymbolLookupMovesTheFoundDescriptionToTheFront)
{
    MetaClassDescription* base = GetMetaClassDescription<meta_test::Base>();
    MetaClassDescription* other = GetMetaClassDescription<meta_test::Other>();
    // This lookup brings the list into a known state with Other in front, whatever ran before.
    ASSERT_EQ(MetaClassDescription::FindBySymbol(Symbol("MetaTest::Other")), other);
    ASSERT_EQ(MetaClassDescription::GetFirstDescription(), other);

    EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol("MetaTest::Base")), base);
    EXPECT_EQ(MetaClassDescription::GetFirstDescription(), base);
    // Base was taken out and put in front, so the former first entry follows it directly.
    EXPECT_EQ(base->mNext, other);
    // The letter case of the text does not matter for a symbol match.
    EXPECT_TRUE(base->MatchesSymbol(Symbol("metatest::base")));

    // By name, in either spelling.
    EXPECT_EQ(MetaClassDescription::FindByTypeName(String("class MetaTest::Other")), other);
    EXPECT_EQ(MetaClassDescription::GetFirstDescription(), other);

    // A failed search leaves the order as it was.
    EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol("No Such Type")), nullptr);
    EXPECT_EQ(MetaClassDescription::GetFirstDescription(), other);
}

TEST(MetaClassDescriptionTest, ExtensionLookupIgnoresCaseAndFallsBackToSoundData)
{
    MetaClassDescription* resource = GetMetaClassDescription<ExtensionType>();
    GetMetaClassDescription<int>(); // push something in front
    // Empty and null are answered before any match, so types without an extension are not found by
    // accident.
    EXPECT_EQ(MetaClassDescription::FindByExtension(""), nullptr);
    EXPECT_EQ(MetaClassDescription::FindByExtension(nullptr), nullptr);
    EXPECT_EQ(MetaClassDescription::FindByExtension("VTESTRES"), resource);
    EXPECT_EQ(MetaClassDescription::GetFirstDescription(), resource);
    EXPECT_EQ(MetaClassDescription::FindByExtension("vTestRes"), resource);

    // Without a sound data description the audio extensions find nothing.
    if (!MetaClassDescription::FindBySymbol(Symbol("SoundData"))) {
        EXPECT_EQ(MetaClassDescription::FindByExtension("wav"), nullptr);
    }

    // From here on a type named SoundData exists, and the listed audio extensions resolve to it
    // although its description sets no extension.
    MetaClassDescription* sound = GetMetaClassDescription<SoundDataLike>();
    for (const char* ext : {"wav", "vox", "aud", "mp3", "ogg", "aif", "wma", "wmv", "mid", "mod"})
        EXPECT_EQ(MetaClassDescription::FindByExtension(ext), sound) << ext;
    // The fallback list is case-sensitive.
    EXPECT_EQ(MetaClassDescription::FindByExtension("WAV"), nullptr);
    EXPECT_EQ(MetaClassDescription::FindByExtension("flac"), nullptr);
}

TEST(MetaClassDescriptionTest, OldPhonemeMapSymbolFindsTheCurrentMap)
{
    // A fixed old hash that must still lead to the present map type.
    const Symbol oldSymbol(0x864794AA58A0278Bull);
    // If the two were equal, the ordinary lookup would succeed and the test would prove nothing
    // about the fallback.
    ASSERT_NE(oldSymbol, Symbol("Map<Symbol,PhonemeTable::PhonemeEntry,less<Symbol>>"));
    // Before the map is described the old symbol has nothing to lead to, so it gives null.
    if (!MetaClassDescription::FindBySymbol(Symbol("Map<Symbol,PhonemeTable::PhonemeEntry,less<Symbol>>"))) {
        EXPECT_EQ(MetaClassDescription::FindBySymbol(oldSymbol), nullptr);
    }
    MetaClassDescription* map = GetMetaClassDescription<PhonemeMapLike>();
    // The old symbol matches no name in the list; it is found through the symbol of the current
    // name.
    EXPECT_EQ(MetaClassDescription::FindBySymbol(oldSymbol), map);
}

TEST(MetaClassDescriptionTest, FindMemberIsExactAndCaseSensitive)
{
    MetaClassDescription* d = GetMetaClassDescription<meta_test::Record>();
    ASSERT_NE(d->FindMember(String("s")), nullptr);
    EXPECT_EQ(d->FindMember(String("s"))->mOffset, offsetof(meta_test::Record, s));
    // AddMember records the owner, so a member leads back to its description.
    EXPECT_EQ(d->FindMember(String("s"))->mOwner, d);
    EXPECT_EQ(d->FindMember(String("S")), nullptr);
    EXPECT_EQ(d->FindMember(String("")), nullptr);
    EXPECT_EQ(d->FindMember(String("ab")), nullptr);
}

TEST(MetaClassDescriptionTest, EnumValuesListLastRegisteredFirst)
{
    MetaClassDescription* d = GetMetaClassDescription<EnumHolder>();
    std::vector<int> values;
    // New values are linked in at the head, so 1, 2, 3 come back as 3, 2, 1. Code that shows the
    // values in declared order has to reverse them.
    for (MetaEnumDescription* e = d->mFirstMember->GetEnumValues(); e; e = e->mNext)
        values.push_back(e->mValue);
    EXPECT_EQ(values, (std::vector<int>{3, 2, 1}));
}

TEST(MetaClassDescriptionTest, BaseCastsFollowOnlyBaseClassMembers)
{
    MetaClassDescription* derived = GetMetaClassDescription<meta_test::Derived>();
    MetaClassDescription* base = GetMetaClassDescription<meta_test::Base>();
    MetaClassDescription* other = GetMetaClassDescription<meta_test::Other>();
    meta_test::Derived object;

    EXPECT_EQ(derived->CastToBaseClass(&object, derived), &object);
    // The expected address comes from static_cast, so the offset stored with the base member has
    // to match the compiler's layout.
    EXPECT_EQ(derived->CastToBaseClass(&object, base), static_cast<meta_test::Base*>(&object));
    // Other is a further base and may lie at a different address than the object, so returning the
    // input pointer is not enough.
    EXPECT_EQ(derived->CastToBaseClass(&object, other), static_cast<meta_test::Other*>(&object));
    EXPECT_EQ(derived->CastToBaseClass(&object, GetMetaClassDescription<int>()), nullptr);
    // The search goes from a type to its bases, so Base does not lead to Derived.
    EXPECT_EQ(base->CastToBaseClass(&object.mNotABase, derived), nullptr);

    // A type counts as derived from itself; null counts as no type and gives false.
    EXPECT_TRUE(derived->IsDerivedFrom(derived));
    EXPECT_TRUE(derived->IsDerivedFrom(base));
    EXPECT_FALSE(derived->IsDerivedFrom(nullptr));
    EXPECT_FALSE(base->IsDerivedFrom(derived));
    EXPECT_FALSE(derived->IsDerivedFrom(GetMetaClassDescription<int>()));
}

TEST(MetaClassDescriptionTest, LifecycleDispatchToleratesMissingTablesAndNulls)
{
    MetaClassDescription* record = GetMetaClassDescription<meta_test::Record>();
    // The starting count is what the last check compares with: whatever New and the long string
    // take must be given back.
    const int64_t before = Heap::GetAllocatedBytes();
    auto* object = static_cast<meta_test::Record*>(record->New());
    ASSERT_NE(object, nullptr);
    EXPECT_GT(Heap::GetAllocatedBytes(), before);
    // The string then owns a heap buffer, so a copy that shared it, or a Destroy that skipped it,
    // would upset the byte count.
    object->s = "a text long enough to leave the inline buffer";
    // Raw storage aligned for the record. CopyConstruct builds an object in it and Destroy ends
    // that object without freeing the storage, while Delete also releases the memory.
    alignas(meta_test::Record) unsigned char copy[sizeof(meta_test::Record)];
    record->CopyConstruct(copy, object);
    EXPECT_EQ(reinterpret_cast<meta_test::Record*>(copy)->s, object->s);
    record->Destroy(copy);
    record->Delete(object);
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);

    // Null is accepted by both and does nothing.
    record->Delete(nullptr);
    record->Destroy(nullptr);

    // No table: New gives null, the rest do nothing.
    MetaClassDescription* pointer = GetMetaClassDescription<void*>();
    EXPECT_EQ(pointer->New(), nullptr);
    void* p = &copy;
    // p points to storage on the stack. That is harmless because Delete has no table to act
    // through.
    pointer->Delete(p);
    pointer->Construct(p);
    MetaClassDescription* dynamic = nullptr;
    // Both arguments go in by address so they can be changed; without a table both stay as they
    // were.
    pointer->GetDynamicClassDescription(&p, &dynamic);
    EXPECT_EQ(dynamic, nullptr);
    EXPECT_EQ(p, static_cast<void*>(&copy));

    // Scalars are zeroed.
    auto* number = static_cast<int*>(GetMetaClassDescription<int>()->New());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(*number, 0);
    GetMetaClassDescription<int>()->Delete(number);
}

TEST(MetaClassDescriptionTest, ShutdownAllEmptiesTheListAndTheNextGetterRebuilds)
{
    MetaClassDescription* record = GetMetaClassDescription<meta_test::Record>();
    // Builds the version info first, so that the shutdown has something to release.
    MetaClassDescription::GetSerializedVersionInfo(record);
    ASSERT_NE(record->mVersionInfo, nullptr);
    // Kept aside because the shutdown clears mFirstMember, and the member record is inspected
    // afterwards. The pointer stays valid because the record is static.
    MetaMemberDescription* firstMember = record->mFirstMember;

    MetaClassDescription::ShutdownAll();

    EXPECT_EQ(MetaClassDescription::GetFirstDescription(), nullptr);
    EXPECT_FALSE(record->IsInitialized());
    EXPECT_EQ(record->mTypeName, nullptr);
    EXPECT_EQ(record->mFirstMember, nullptr);
    EXPECT_EQ(record->mVersionInfo, nullptr);
    EXPECT_EQ(firstMember->mName, nullptr); // member records are zeroed too
    // Asking for int rebuilds int and its preset flags; Record stays out of the list, as the next
    // line shows.
    EXPECT_EQ(GetMetaClassDescription<int>()->mFlags & ~eMetaClass_Initialized, 0x6u);
    EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol("MetaTest::Record")), nullptr);

    // The description is rebuilt at the same address, so pointers kept from before the shutdown
    // refer to the new contents.
    EXPECT_EQ(GetMetaClassDescription<meta_test::Record>(), record);
    EXPECT_TRUE(record->IsInitialized());
    EXPECT_TRUE(IsInList(record));
    EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol("MetaTest::Record")), record);
    EXPECT_NE(record->FindMember(String("b")), nullptr);

    // Puts the engine types back for the tests that follow in the same process.
    RegisterEngineTypes<EngineLibrary::eMeta>();
}

TEST(MetaClassDescriptionTest, ShutdownAllFreesHeapDescriptions)
{
    // Clears the list first, so the starting count holds no memory that the second shutdown would
    // release.
    MetaClassDescription::ShutdownAll();
    const int64_t before = Heap::GetAllocatedBytes();
    // A description made at run time, as script-defined enumerations are.
    auto* d = static_cast<MetaClassDescription*>(Heap::Alloc(sizeof(MetaClassDescription)));
    // Heap memory arrives without usable contents, so the fields are cleared before they are set.
    d->Clear();
    const char* name = "ScriptEnum:MetaTestMood";
    // The name is copied to the heap because the shutdown frees it together with the description;
    // a literal must not be passed here.
    auto* text = static_cast<char*>(Heap::Alloc(std::strlen(name) + 1));
    std::memcpy(text, name, std::strlen(name) + 1);
    // The flags go in before Initialize, and the shutdown tells from flags which descriptions own
    // heap memory.
    d->mFlags = 0x60C;
    d->Initialize(text);
    d->mSize = 28;
    auto* member = static_cast<MetaMemberDescription*>(Heap::Alloc(sizeof(MetaMemberDescription)));
    // The member is zeroed before AddMember fills it, so the list of enum values starts out empty.
    std::memset(static_cast<void*>(member), 0, sizeof(*member));
    d->AddMember(member, "mCurValue", 0, eMetaMember_HeapDescription | eMetaMember_TextEnum,
                 &GetMetaClassDescription<String>);
    for (const char* value : {"Happy", "Sad"}) {
        // Each value needs two allocations, the record and its text, and both pass to the
        // description.
        auto* e = static_cast<MetaEnumDescription*>(Heap::Alloc(sizeof(MetaEnumDescription)));
        auto* valueText = static_cast<char*>(Heap::Alloc(std::strlen(value) + 1));
        std::memcpy(valueText, value, std::strlen(value) + 1);
        member->AddEnumValue(e, valueText, 0);
        e->mFlags = 0x400;
    }
    EXPECT_EQ(MetaClassDescription::FindBySymbol(Symbol("ScriptEnum:MetaTestMood")), d);

    MetaClassDescription::ShutdownAll();
    // Seven allocations were made: the description, its name, the member, two value records and
    // two texts. The count matches when all of them are freed.
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
    RegisterEngineTypes<EngineLibrary::eMeta>();
}

} // namespace

namespace {

TEST(MetaSerializePlanTest, ShutdownReleasesEveryPlan)
{
    MetaSerializePlanEntry* plan = MetaSerializePlan::Allocate(4);
    ASSERT_NE(plan, nullptr);
    // Index 3 is the last of the four entries, so this shows that new entries are cleared to the
    // end.
    EXPECT_EQ(plan[3].mSerialize, nullptr);
    // A request for no entries gives null, not an empty plan.
    EXPECT_EQ(MetaSerializePlan::Allocate(0), nullptr);
    // Two to the power of 40 entries is refused with null instead of failing later.
    EXPECT_EQ(MetaSerializePlan::Allocate(size_t(1) << 40), nullptr);
    EXPECT_GT(MetaSerializePlan::GetReservedBytes(), 0u);
    // Plans go with the descriptions in one shutdown, so the pointer in plan must not be used
    // after this line.
    MetaClassDescription::ShutdownAll();
    EXPECT_EQ(MetaSerializePlan::GetReservedBytes(), 0u);
    RegisterEngineTypes<EngineLibrary::eMeta>();
}

} // namespace

namespace {

TEST(MetaRegisterAllTest, CommonTypesAreFoundByNameAfterRegistration)
{
    RegisterEngineTypes<EngineLibrary::eMeta>();
    // The names are in cleaned spelling, since that is what the symbols are made from. Successful
    // lookups reorder the list but remove nothing, so the sequence here is free.
    for (const char* name : {"bool",
                             "char",
                             "unsignedchar",
                             "short",
                             "unsignedshort",
                             "int",
                             "unsignedint",
                             "long",
                             "unsignedlong",
                             "__int64",
                             "unsigned__int64",
                             "float",
                             "double",
                             "String",
                             "DebugString",
                             "Symbol",
                             "void*",
                             "TextBuffer::Line",
                             "UID::Generator",
                             "UID::Owner",
                             "PerfCounter",
                             "PerfCounter*",
                             "PerfCounter::ChildCallInfo",
                             "Vector2",
                             "Vector3",
                             "Quaternion",
                             "Polar",
                             "Color",
                             "Transform",
                             "Rect",
                             "TRect<float>"})
        EXPECT_NE(MetaClassDescription::FindBySymbol(Symbol(name)), nullptr) << name;
    MetaClassDescription* line = MetaTypeSeam<TextBuffer::Line>::Get().GetDescription();
    // The seam and the template getter must give one and the same description, or comparisons by
    // pointer would break.
    ASSERT_EQ(line, GetMetaClassDescription<TextBuffer::Line>());
    EXPECT_NE(line->FindMember(String("mLength")), nullptr);
}

} // namespace

namespace {

// A UID::Owner that overrides the virtual getter, so that code holding a base pointer can learn
// the real type.
struct Palette : UID::Owner {
    int mColor = 0;
    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectAddress() override { return this; }

    static const char* GetMetaTypeName() { return "MetaTest::Palette"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sBase, sColor;
        d->mLifecycle = &MetaLifecyclePolymorphic<Palette>::kTable;
        // The base is an ordinary member record with the base class flag, and IsDerivedFrom
        // follows it. The leading :: picks the free function template, which the member function
        // of the same name would otherwise hide.
        d->AddMember(&sBase, "Baseclass_UID::Owner", 0, eMetaMember_BaseClass, &::GetMetaClassDescription<UID::Owner>);
        d->AddMember(&sColor, "mColor", MetaMemberOffset(&Palette::mColor), 0, &::GetMetaClassDescription<int>);
        return d;
    }
};

MetaClassDescription* Palette::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<Palette>();
}

TEST(CoreTypeDescriptionsTest, UniqueIdRecordsAndProfilingCounters)
{
    MetaClassDescription* owner = GetMetaClassDescription<UID::Owner>();
    MetaMemberDescription* id = owner->FindMember(String("miUniqueID"));
    ASSERT_NE(id, nullptr);
    // The resolved bit is set once the member's type has been looked up, so it depends on earlier
    // calls and is masked out.
    EXPECT_EQ(id->mFlags & ~eMetaMember_TypeResolved, 0x20u);
    EXPECT_NE(GetMetaClassDescription<UID::Generator>()->FindMember(String("miNextUniqueID")), nullptr);

    auto* created = static_cast<UID::Owner*>(owner->New());
    ASSERT_NE(created, nullptr);
    // -1 marks an owner that has not been given an id yet.
    EXPECT_EQ(created->miUniqueID, -1);
    owner->Delete(created);

    // Reached through its base, a derived record reports its own description.
    Palette palette;
    UID::Owner* base = &palette;
    // The address is passed in as that of the base and comes back as that of the whole object,
    // with its description in found.
    void* address = base;
    MetaClassDescription* found = nullptr;
    owner->GetDynamicClassDescription(&address, &found);
    EXPECT_EQ(found, GetMetaClassDescription<Palette>());
    EXPECT_EQ(address, &palette);
    EXPECT_TRUE(found->IsDerivedFrom(owner));

    // A plain owner names no description of its own: the static one stands in.
    UID::Owner plain;
    address = &plain;
    owner->GetDynamicClassDescription(&address, &found);
    EXPECT_EQ(found, owner);

    // PerfCounter cannot be created through its description; the nested record for child calls
    // can, and starts at zero calls.
    EXPECT_EQ(GetMetaClassDescription<PerfCounter>()->New(), nullptr);
    auto* info = static_cast<PerfCounter::ChildCallInfo*>(GetMetaClassDescription<PerfCounter::ChildCallInfo>()->New());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mCallCount, 0);
    GetMetaClassDescription<PerfCounter::ChildCallInfo>()->Delete(info);
}

} // namespace
