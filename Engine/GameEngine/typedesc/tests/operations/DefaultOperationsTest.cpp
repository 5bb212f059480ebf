#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/memory/Heap.h"
#include "filesys/DirectoryPosix.h"
#include "Install/EngineInstall.h"
#include "meta/MetaOperations.h"
#include "meta/MetaStreamMemory.h"
#include "procedural/lookat/Procedural_LookAt.h"
#include "propertyset/PropertySet.h"
#include "render/textures/Z6Texture.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ResourceOperations.h"
#include "resource/tests/MountedCacheTest.h"

// The answers the reflection system's default operations give, and the small
// bodies some types install instead: the resource cache's records, the
// property-set and scene walks and the chore code act on exactly these.
namespace default_operations {
namespace {

// A type that installs none of the operations with defaults here.
struct Quiet {
    int32_t mValue = 7;

    static const char* GetMetaTypeName() { return "DefaultOperationsTest::Quiet"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sValue;
        d->mExtension = "quiet";
        d->mLifecycle = &MetaLifecycle<Quiet>::kTable;
        d->AddMember(&sValue, "mValue", MetaMemberOffset(&Quiet::mValue), 0, &GetMetaClassDescription<int>);
        return d;
    }
};

// The mounted folder again, counting every question the file system asks it.
class CountingDirectory : public DirectoryPosix {
public:
    bool ExistFile(const String& name) override
    {
        ++mAsked;
        return DirectoryPosix::ExistFile(name);
    }

    int mAsked = 0;
};

class MetaOperationDefaultsTest : public MountedCacheTest<kEngineTopLibrary> {
protected:
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        mCounting.Init(EnginePath(mDir.path()), false, 0);
        mFileSys.AddDirectory(&mCounting, true);
    }

    void TearDown() override
    {
        mFileSys.RemoveDirectory(&mCounting);
        MountedCacheTest::TearDown();
    }

    void WriteFile(const std::string& name) { mDir.WriteFile(name, "x"); }

    CountingDirectory mCounting;
};

TEST_F(MetaOperationDefaultsTest, DefaultOperationsAndSmallBodiesAsTheTableGives)
{
    // Unlock (26), lock (27) and preload at a time (54): not implemented, and
    // a record locked and unlocked over an object without them changes only
    // its lock count.
    MetaClassDescription* quiet = GetMetaClassDescription<Quiet>();
    auto* object = static_cast<Quiet*>(quiet->New());
    ASSERT_NE(object, nullptr);
    float time = 2.5f;
    for (int id : {eMetaOpUnlock, eMetaOpLock, eMetaOpPreloadAtTime}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(quiet->GetOperation(id), nullptr);
        EXPECT_EQ(PerformMetaOperation(object, quiet, nullptr, id, &MetaOperation_NotImplemented, &time),
                  eMetaOp_NotImplemented);
    }
    HandleObjectInfo* record = mpCache->AddObject<Quiet>(String("calm.quiet"), object);
    ASSERT_NE(record, nullptr);
    const uint32_t flags = record->mFlags;
    const int32_t handles = record->mHandleCount;
    EXPECT_EQ(record->ModifyLockCount(1), 1);
    EXPECT_EQ(record->ModifyLockCount(1), 2);
    EXPECT_EQ(record->ModifyLockCount(-2), 0);
    EXPECT_EQ(record->mFlags, flags);
    EXPECT_EQ(record->mHandleCount, handles);
    EXPECT_EQ(record->mpObject, object);
    EXPECT_EQ(object->mValue, 7);
    EXPECT_EQ(time, 2.5f);

    // ExistsResource (44): a name with a wildcard anywhere is absent without
    // a question to the file system (which would match "*.quiet" here); other
    // names are the file system's answer. Success either way.
    WriteFile("here.quiet");
    struct Case {
        const char* mName;
        bool mExists;
        bool mAsks;
    } const cases[] = {
        {"*.quiet", false, false},  {"her?.quiet", false, false}, {"here.quiet*", false, false},
        {"here.quiet", true, true}, {"gone.quiet", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        ExistsRequest request;
        request.mName = c.mName;
        request.mbExists = !c.mExists;
        mCounting.mAsked = 0;
        EXPECT_EQ(PerformMetaOperation(nullptr, quiet, nullptr, eMetaOpExistsResource, &MetaOperation_ExistsResource,
                                       &request),
                  eMetaOp_Succeed);
        EXPECT_EQ(request.mbExists, c.mExists);
        EXPECT_EQ(mCounting.mAsked > 0, c.mAsks);
    }
    mCounting.mAsked = 0;
    HandleObjectInfo* pattern = mpCache->GetOrCreateObject(String("*.quiet"), nullptr);
    ASSERT_NE(pattern, nullptr);
    EXPECT_FALSE(pattern->CheckExists());
    EXPECT_EQ(mCounting.mAsked, 0);

    // PropertySet's SetObjectName (22) does nothing and succeeds.
    PropertySet props;
    props.SetKeyValue(Symbol("key"), 3, true);
    String name("named.prop");
    EXPECT_EQ(PerformMetaOperation(&props, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSetObjectName,
                                   &MetaOperation_NotImplemented, &name),
              eMetaOp_Succeed);
    EXPECT_EQ(props.GetNumKeys(false), 1);
    EXPECT_EQ(props.GetHandleObjectInfo(), nullptr);

    // Z6Texture: SetObjectName (22) names it; SetHandleObjectInfo (0), which
    // the cache runs when a record takes the texture, keeps the record and
    // reports the described size and the device texture's bytes to it.
    MetaClassDescription* textureType = GetMetaClassDescription<Z6Texture>();
    auto* texture = static_cast<Z6Texture*>(textureType->New());
    ASSERT_NE(texture, nullptr);
    String textureName("wall.d3dtx");
    EXPECT_EQ(PerformMetaOperation(texture, textureType, nullptr, eMetaOpSetObjectName, &MetaOperation_NotImplemented,
                                   &textureName),
              eMetaOp_Succeed);
    EXPECT_EQ(texture->mName, textureName);
    texture->SetVramSize(3000);
    HandleObjectInfo* textureRecord = mpCache->AddObject<Z6Texture>(textureName, texture);
    ASSERT_NE(textureRecord, nullptr);
    EXPECT_EQ(texture->mpCacheInfo, textureRecord);
    EXPECT_EQ(textureRecord->mMemorySizeKB, (textureType->mSize + 1023) / 1024);
    EXPECT_EQ(textureRecord->mVramSizeKB, 3);
    textureRecord->mMemorySizeKB = textureRecord->mVramSizeKB = 0;
    EXPECT_EQ(PerformMetaOperation(texture, textureType, nullptr, eMetaOpSetHandleObjectInfo,
                                   &MetaOperation_NotImplemented, textureRecord),
              eMetaOp_Succeed);
    EXPECT_EQ(textureRecord->mMemorySizeKB, (textureType->mSize + 1023) / 1024);
    EXPECT_EQ(textureRecord->mVramSizeKB, 3);

    // Procedural_LookAt's SetupChoreResource (2) does nothing and succeeds;
    // its value's Serialize (20) moves no bytes.
    Procedural_LookAt lookAt;
    lookAt.SetHostNode(String("head"));
    EXPECT_EQ(PerformMetaOperation(&lookAt, GetMetaClassDescription<Procedural_LookAt>(), nullptr,
                                   eMetaOpSetupChoreResource, &MetaOperation_NotImplemented, nullptr),
              eMetaOp_Succeed);
    EXPECT_EQ(lookAt.mHostNode, String("head"));
    EXPECT_EQ(lookAt.mValues.GetSize(), 1);
    MetaStreamMemory out;
    EXPECT_EQ(PerformMetaOperation(lookAt.GetValue(), GetMetaClassDescription<Procedural_LookAt_Value>(), nullptr,
                                   eMetaOpSerialize, &MetaOperation_NotImplemented, &out),
              eMetaOp_Succeed);
    EXPECT_TRUE(out.GetBytes().empty());
}

} // namespace
} // namespace default_operations
