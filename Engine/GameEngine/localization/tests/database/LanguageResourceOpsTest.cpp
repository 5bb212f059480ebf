#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dlg/localization/LanguageLineID.h"
#include "dlg/localization/LanguageResOperations.h"
#include "dlg/resource/Dlg.h"
#include "localization/tests/database/LanguageTestSupport.h"
#include "meta/MetaOperations.h"
#include "resource/HandleObjectInfo.h"
#include "resource/ResourceOperations.h"
#include "resource/tests/MountedCacheTest.h"
#include "shell/GameEngine.h"

namespace localization_test {
namespace {

class LanguageResourceOpsTest : public MountedCacheTest<EngineLibrary::eLocalization> {
protected:
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        GetMetaClassDescription<FakeVoiceSound>();
        mpDB = std::make_unique<LanguageDB>();
    }
    void TearDown() override
    {
        mpDB.reset();
        MountedCacheTest::TearDown();
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            lines.push_back(line.text);
        return lines;
    }

    static bool Exists(const char* name)
    {
        ExistsRequest request;
        request.mName = name;
        PerformMetaOperation(nullptr, GetMetaClassDescription<LanguageRes>(), nullptr, eMetaOpExistsResource,
                             &MetaOperation_ExistsResource, &request);
        return request.mbExists;
    }

    std::unique_ptr<LanguageDB> mpDB;
};

TEST_F(LanguageResourceOpsTest, ANameOfDigitsReadsAsAnUnsignedId)
{
    using language_res_operations::IDOfResourceName;
    EXPECT_EQ(IDOfResourceName("1234.lang"), 1234u);
    EXPECT_EQ(IDOfResourceName("4294967295.lang"), 4294967295u);
    EXPECT_EQ(IDOfResourceName("4294967296.lang"), 0u);
    EXPECT_EQ(IDOfResourceName("99999999999.lang"), 0u);
    EXPECT_EQ(IDOfResourceName("abc.lang"), 0u);
    EXPECT_EQ(IDOfResourceName("12x.lang"), 0u);
    EXPECT_EQ(IDOfResourceName("-5.lang"), 0u);
}

TEST_F(LanguageResourceOpsTest, ALineLoadsInPlaceWithoutFollowingItsAliasAndStaysResident)
{
    LanguageRes& line = AddLine(*mpDB, 1234, "first");
    line.mIDAlias = 99;
    AddLine(*mpDB, 99, "aliased");
    const Handle<LanguageRes> handle("1234.lang");
    EXPECT_EQ(handle.GetObject(), &line);
    EXPECT_TRUE(handle.GetHandleObjectInfo()->HasFlag(HandleObjectInfo::eNoPurge));
    EXPECT_EQ(line.GetHandleObjectInfo(), handle.GetHandleObjectInfo());
    // Above the signed range too.
    LanguageRes& high = AddLine(*mpDB, 0xFFFFFFF0u, "high");
    EXPECT_EQ(Handle<LanguageRes>(high.GetResourceName()).GetObject(), &high);
    // The database going lets the record go: the next use looks again.
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    mpDB.reset();
    EXPECT_EQ(record->mpObject, nullptr);
    EXPECT_FALSE(record->HasFlag(HandleObjectInfo::eNoPurge));
}

TEST_F(LanguageResourceOpsTest, AnUnknownIdGivesThePartsLines)
{
    mCapture.Clear();
    EXPECT_EQ(Handle<LanguageRes>("77.lang").GetObject(), nullptr);
    EXPECT_FALSE(Exists("78.lang"));
    EXPECT_FALSE(Exists("name.lang"));
    const std::vector<std::string> lines = Lines();
    const auto has = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(has("Warning, attempting to load non-existent language resource with id: 77 MetaOperation_Load"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("Warning, attempting to load non-existent language resource with id: 78 "
                    "MetaOperation_ExistsResource "))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("Warning, attempting to load non-existent language resource with id: 0 "
                    "MetaOperation_ExistsResource "));
    AddLine(*mpDB, 78);
    EXPECT_TRUE(Exists("78.lang"));
}

TEST_F(LanguageResourceOpsTest, TheLengthFollowsTheAlias)
{
    LanguageRes& line = AddLine(*mpDB, 5, "x");
    line.mIDAlias = 6;
    AddLine(*mpDB, 6, "x").mLengthOverride = 4.5f;
    float length = -1.0f;
    PerformMetaOperation(&line, GetMetaClassDescription<LanguageRes>(), nullptr, eMetaOpGetLength,
                         &MetaOperation_NotImplemented, &length);
    EXPECT_FLOAT_EQ(length, 4.5f);
    LanguageRes stray;
    stray.mID = 404;
    PerformMetaOperation(&stray, GetMetaClassDescription<LanguageRes>(), nullptr, eMetaOpGetLength,
                         &MetaOperation_NotImplemented, &length);
    EXPECT_FLOAT_EQ(length, 0.0f);
}

TEST_F(LanguageResourceOpsTest, LockingALineLocksEveryLoadedDialogHoldingIt)
{
    const uint32_t id = MakeLineID(1, 1, 1);
    for (const char* name : {"one.dlog", "two.dlog"}) {
        Dlg dlg;
        dlg.mName = name;
        AddLine(dlg.mLangDB, id);
        ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile(name), &dlg, GetMetaClassDescription<Dlg>()));
    }
    const Handle<Dlg> one("one.dlog"), two("two.dlog");
    ASSERT_NE(one.GetObject(), nullptr);
    ASSERT_NE(two.GetObject(), nullptr);
    const Handle<LanguageRes> line(String(std::to_string(id) + ".lang"));
    ASSERT_NE(line.GetObject(), nullptr);
    line.GetHandleObjectInfo()->ModifyLockCount(1);
    EXPECT_EQ(one.GetHandleObjectInfo()->mLockCount, 1);
    EXPECT_EQ(two.GetHandleObjectInfo()->mLockCount, 1);
    line.GetHandleObjectInfo()->ModifyLockCount(-1);
    EXPECT_EQ(one.GetHandleObjectInfo()->mLockCount, 0);
    EXPECT_EQ(two.GetHandleObjectInfo()->mLockCount, 0);
}

} // namespace
} // namespace localization_test
