/*
 * Exercises the lifecycle tables of type descriptions: creating, copying, destroying and deleting
 * objects that the caller knows only as void pointers. Pooled, Interface and Implementation put a
 * table into their description in DescribeMetaClass, and the tests reach it again through
 * GetMetaClassDescription, New and Delete. Pooled and Implementation count their live objects in
 * the shared gLive, while pool and heap usage show whether the memory went back as well. The last
 * test calls the tables directly, for plain values and for a type whose default is zero.
 */
#include <gtest/gtest.h>

#include "core/memory/Heap.h"
#include "core/memory/TypeBlockPool.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaLifecycle.h"

namespace {

// Tests compare this with exact numbers, not differences, so an object left alive by one test
// would break the next.
int gLive = 0;

struct Pooled {
    static constexpr TypePoolCounts kBlockPool = {"NavCam", 64, 32};
    int mValue = 7;
    Pooled() { ++gLive; }
    // Counts copies too; an implicit copy constructor would leave gLive one too low once the copy
    // was destroyed.
    Pooled(const Pooled& other) : mValue(other.mValue) { ++gLive; }
    ~Pooled() { --gLive; }

    static const char* GetMetaTypeName() { return "MetaTest::Pooled"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mLifecycle = &MetaLifecyclePooled<Pooled>::kTable;
        return d;
    }
};

struct Interface {
    virtual ~Interface() = default;
    virtual int Answer() const = 0;
    virtual MetaClassDescription* GetMetaClassDescription() const = 0;
    virtual void* GetObjectAddress() = 0;

    static const char* GetMetaTypeName() { return "MetaTest::Interface"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mLifecycle = &MetaLifecycleAbstract<Interface>::kTable;
        return d;
    }
};

// Comes first among the bases of Implementation, so its virtual table pointer and double push the
// Interface part away from the start of the object.
struct Padding {
    virtual ~Padding() = default;
    double mPad = 0.0;
};

struct Implementation : Padding, Interface {
    int mValue = 42;
    Implementation() { ++gLive; }
    ~Implementation() override { --gLive; }
    int Answer() const override { return mValue; }
    MetaClassDescription* GetMetaClassDescription() const override;
    // Inside this override the pointer is already that of the full object, even when the call came
    // through an Interface pointer.
    void* GetObjectAddress() override { return this; }

    static const char* GetMetaTypeName() { return "MetaTest::Implementation"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        d->mLifecycle = &MetaLifecyclePolymorphic<Implementation>::kTable;
        return d;
    }
};

MetaClassDescription* Implementation::GetMetaClassDescription() const
{
    // The leading :: is needed because the member function of the same name hides the free
    // template here.
    return ::GetMetaClassDescription<Implementation>();
}

struct DynamicThroughInterface {
    static void Get(void** object, MetaClassDescription** description)
    {
        // A cast from void* adjusts nothing, so *object must hold the address of an Interface
        // part; the start of an Implementation would be read with the wrong virtual table.
        auto* typed = static_cast<Interface*>(*object);
        *description = typed->GetMetaClassDescription();
        *object = typed->GetObjectAddress();
    }
};

TEST(MetaLifecycleTest, PooledTypesTakeAndReturnPoolBlocks)
{
    MetaClassDescription* d = GetMetaClassDescription<Pooled>();
    BlockPool& pool = TypeBlockPool<Pooled>::Get();
    EXPECT_EQ(pool.GetBlockSize() >= sizeof(Pooled), true);
    // Taken before New, so the checks do not depend on the pool being empty at the start.
    const size_t used = pool.GetUsedBytes();
    auto* object = static_cast<Pooled*>(d->New());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mValue, 7);
    // Usage grows by a whole block, which may be larger than sizeof(Pooled).
    EXPECT_EQ(pool.GetUsedBytes(), used + pool.GetBlockSize());
    EXPECT_EQ(gLive, 1);
    d->Delete(object);
    EXPECT_EQ(pool.GetUsedBytes(), used);
    EXPECT_EQ(gLive, 0);
}

TEST(MetaLifecycleTest, AbstractTypesAreNeverCreatedButDeleteThroughTheirVirtualDestructor)
{
    MetaClassDescription* interface = GetMetaClassDescription<Interface>();
    // Interface has pure virtual functions, so there is nothing New could construct.
    EXPECT_EQ(interface->New(), nullptr);
    interface->Delete(nullptr);

    const int64_t before = Heap::GetAllocatedBytes();
    auto* object = static_cast<Implementation*>(GetMetaClassDescription<Implementation>()->New());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(gLive, 1);
    // Deleted through the interface part, which does not start the object.
    Interface* part = object;
    // Makes sure the layout really separates the two addresses; if they were equal, the delete
    // below would prove nothing.
    ASSERT_NE(static_cast<void*>(part), static_cast<void*>(object));
    interface->Delete(part);
    EXPECT_EQ(gLive, 0);
    // Equal byte counts show that the whole block was freed, although the pointer passed in lay
    // inside it.
    EXPECT_EQ(Heap::GetAllocatedBytes(), before);
}

TEST(MetaLifecycleTest, DynamicDescriptionComesFromTheObject)
{
    Implementation object;
    void* address = &object;
    MetaClassDescription* found = nullptr;
    GetMetaClassDescription<Implementation>()->GetDynamicClassDescription(&address, &found);
    EXPECT_EQ(found, GetMetaClassDescription<Implementation>());
    EXPECT_EQ(address, &object);

    // Reached through a base at another offset, the variant for that base gives the full object.
    Interface* part = &object;
    void* through = part;
    // Cleared so that the result of the first lookup cannot satisfy the next check.
    found = nullptr;
    DynamicThroughInterface::Get(&through, &found);
    EXPECT_EQ(found, GetMetaClassDescription<Implementation>());
    EXPECT_EQ(through, &object);
}

} // namespace

namespace {

// The defaults are not zero, so a New that merely cleared the memory would be noticed.
struct Range2 {
    float mMin = -1.0f;
    float mMax = 1.0f;
};

enum class Facing : int32_t { eNone = 0, eFront = 3 };

} // namespace

// Plain values are bytes with a default: copies copy the bytes, destruction
// does nothing, and every plain table shares its Delete.
TEST(MetaLifecycleTest, PlainValuesAndTheZeroWordTable)
{
    const MetaLifecycleTable& plain = MetaLifecyclePlain<Range2>::kTable;
    auto* made = static_cast<Range2*>(plain.New());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mMin, -1.0f);
    EXPECT_EQ(made->mMax, 1.0f);
    Range2 source{2.0f, 3.0f};
    // Destroy keeps the storage, which CopyConstruct and Construct then fill again; the memory is
    // released by Delete at the end.
    plain.Destroy(made);
    plain.CopyConstruct(made, &source);
    EXPECT_EQ(made->mMin, 2.0f);
    // Writes the defaults over the copied value, taking mMax from 3 back to 1.
    plain.Construct(made);
    EXPECT_EQ(made->mMax, 1.0f);
    plain.Delete(made);

    const MetaLifecycleTable* word = MetaLifecycleZeroWord::For<Facing>();
    EXPECT_EQ(word->Delete, plain.Delete);
    auto* facing = static_cast<Facing*>(word->New());
    ASSERT_NE(facing, nullptr);
    EXPECT_EQ(*facing, Facing::eNone);
    const Facing front = Facing::eFront;
    word->CopyConstruct(facing, &front);
    EXPECT_EQ(*facing, Facing::eFront);
    word->Construct(facing);
    EXPECT_EQ(*facing, Facing::eNone);
    word->Delete(facing);

    EXPECT_EQ(MetaLifecyclePlainOrRecord<Range2>(), &plain);
    // Pooled has its own copy constructor and destructor, so it gets the record table. The pool
    // table is not picked here, as that one is installed by its DescribeMetaClass.
    EXPECT_EQ(MetaLifecyclePlainOrRecord<Pooled>(), &MetaLifecycle<Pooled>::kTable);

    // The engine's numbers, vectors and keys are plain values; String owns
    // its text and is a record.
    for (MetaClassDescription* value : {GetMetaClassDescription<float>(), GetMetaClassDescription<int>(),
                                        GetMetaClassDescription<Vector3>(), GetMetaClassDescription<Quaternion>(),
                                        GetMetaClassDescription<BoundingBox>(), GetMetaClassDescription<Symbol>()})
        EXPECT_EQ(value->mLifecycle->Delete, &MetaLifecyclePlainDelete) << value->mTypeName;
    EXPECT_EQ(GetMetaClassDescription<String>()->mLifecycle, &MetaLifecycle<String>::kTable);
    auto* identity = static_cast<Quaternion*>(GetMetaClassDescription<Quaternion>()->New());
    ASSERT_NE(identity, nullptr);
    // The default quaternion has w at 1, so New must apply the type's defaults instead of zeroing
    // the memory.
    EXPECT_EQ(identity->w, 1.0f);
    GetMetaClassDescription<Quaternion>()->Delete(identity);
}
