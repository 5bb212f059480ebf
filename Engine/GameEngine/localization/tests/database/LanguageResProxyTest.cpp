/*
 * Checks that a proxy built from a bare line id answers text, prefix and flags by searching the
 * language databases at the moment of the call. Each test puts lines in the fixture's database,
 * makes a proxy and compares its answers; the boolean argument chooses between the line itself and
 * the line its alias names. The string form is asked for through the meta system, and the captured
 * console shows what was printed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dlg/localization/LanguageResProxy.h"
#include "localization/tests/database/LanguageTestSupport.h"
#include "meta/MetaOperations.h"
#include "resource/tests/MountedCacheTest.h"

namespace localization_test {
namespace {

class LanguageResProxyTest : public MountedCacheTest<EngineLibrary::eLocalization> {
protected:
    void SetUp() override
    {
        // The base comes up first and goes down last, so the database lives within the lifetime of
        // the mounted cache.
        MountedCacheTest::SetUp();
        mpDB = std::make_unique<LanguageDB>();
    }
    void TearDown() override
    {
        mpDB.reset();
        MountedCacheTest::TearDown();
    }

    static std::string ToString(const LanguageResProxy& proxy)
    {
        // The text starts non-empty, so an operation that succeeds without writing shows as
        // "stale" and cannot pass for an empty answer.
        String text("stale");
        EXPECT_EQ(PerformMetaOperation(const_cast<LanguageResProxy*>(&proxy),
                                       GetMetaClassDescription<LanguageResProxy>(), nullptr, eMetaOpToString,
                                       &MetaOperation_NotImplemented, &text),
                  eMetaOp_Succeed);
        return text.c_str();
    }

    std::unique_ptr<LanguageDB> mpDB;
};

TEST_F(LanguageResProxyTest, AnAliasLinesWordsWithAndWithoutFollowing)
{
    LanguageRes& line = AddLine(*mpDB, 5, "own words");
    line.mIDAlias = 6;
    line.mFlags.mFlags = LanguageRes::eIsSilent;
    LanguageRes& aliased = AddLine(*mpDB, 6, "aliased words");
    aliased.mLocalData[0].mPrefix = "Guard";
    aliased.mFlags.mFlags = LanguageRes::eHideSubtitles;
    const LanguageResProxy proxy(5);
    EXPECT_EQ(proxy.GetText(false), "own words");
    EXPECT_EQ(proxy.GetText(true), "aliased words");
    EXPECT_EQ(proxy.GetPrefix(false), "Keeper");
    EXPECT_EQ(proxy.GetPrefix(true), "Guard");
    EXPECT_EQ(proxy.GetFlags(false).mFlags, uint32_t(LanguageRes::eIsSilent));
    EXPECT_EQ(proxy.GetFlags(true).mFlags, uint32_t(LanguageRes::eHideSubtitles));
    EXPECT_EQ(ToString(proxy), "aliased words");
    // A copy names the same line.
    const LanguageResProxy copy = proxy;
    EXPECT_EQ(copy.GetText(false), "own words");
}

TEST_F(LanguageResProxyTest, NoLineGivesEmptyAnswersAndPrintsNothing)
{
    AddLine(*mpDB, 7, "seven");
    mCapture.Clear();
    // Id 0 and the unused id 8 must behave alike while the database does hold a line, 7.
    for (uint32_t id : {0u, 8u}) {
        const LanguageResProxy proxy(id);
        EXPECT_EQ(proxy.GetText(true), "") << id;
        EXPECT_EQ(proxy.GetPrefix(false), "") << id;
        EXPECT_EQ(proxy.GetFlags(true).mFlags, 0u) << id;
        EXPECT_EQ(ToString(proxy), "") << id;
    }
    EXPECT_TRUE(mCapture.Lines().empty());
}

TEST_F(LanguageResProxyTest, AnEmptyTextPrintsTheMissingTextLineOnce)
{
    AddLine(*mpDB, 9, "");
    mCapture.Clear();
    EXPECT_EQ(ToString(LanguageResProxy(9)), "");
    ASSERT_EQ(mCapture.Lines().size(), 1u);
    EXPECT_EQ(mCapture.Lines()[0].text, "Missing text for localization 9");
}

// The answer follows the databases: nothing is cached.
TEST_F(LanguageResProxyTest, TheAnswerFollowsTheDatabases)
{
    const LanguageResProxy proxy(11);
    EXPECT_EQ(proxy.GetText(true), "");
    AddLine(*mpDB, 11, "now here");
    EXPECT_EQ(proxy.GetText(true), "now here");
    mpDB.reset();
    EXPECT_EQ(proxy.GetText(true), "");
}

} // namespace
} // namespace localization_test
