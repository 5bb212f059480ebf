/*
 * Checks when a LanguageResourceProxy fetches its line from the game language database and when it
 * answers from its own cache. The fixture installs a fake word source through LocalizationSeam,
 * holding one line under id 7. The tests fill a proxy, then change or erase that line or take the
 * database away: an old answer afterwards shows the cache was used, a new one that a fetch took
 * place. Console text is captured along the way, so a test can also require that a fetch stayed
 * silent or printed a given error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialog/localization/LanguageResourceProxy.h"
#include "dialog/tests/DialogTestSupport.h"
#include "dialog/tests/DialogWordsSupport.h"
#include "propertyset/PropertySet.h"

namespace dialog_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const char* const kNoDatabaseOnInitialize =
    "Error in LanguageResourceProxy::Initialize(), cannot open game language database";
const char* const kNoDatabaseOnRefresh =
    "Error in LanguageResourceProxy::RefreshFromDB(), cannot open game language database";

// Lines by id in a game database that the test can change or take away.
class LanguageResourceProxyTest : public DialogTest {
protected:
    void SetUp() override
    {
        mWords.mbHasDatabase = true;
        mWords.mDatabaseRecord = mpCache->AddObject<PropertySet>(
            "game.langdb", static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New()));
        mWords.mLines[7] = FakeWords::Line{"keeper", "Hello.", 2.0f, true};
        // Drops whatever the set-up itself printed, so the tests can compare Texts() with an exact
        // list.
        mCapture.Clear();
    }

    FakeWords mWords;
    // Must stay below mWords: members are destroyed in reverse order, so the seam goes before the
    // object whose address it holds.
    ScopedSeam<LocalizationSeam> mInstallWords{&mWords};
};

TEST_F(LanguageResourceProxyTest, ANewProxyHasNoLineAndAnEmptyCache)
{
    LanguageResourceProxy proxy;
    EXPECT_EQ(proxy.mLangID, -1);
    EXPECT_FALSE(proxy.HasResource());
    EXPECT_EQ(proxy.GetText(false), "");
    EXPECT_EQ(proxy.GetPrefix(false), "");
    EXPECT_FALSE(proxy.GetCache().mbShared);
    EXPECT_EQ(proxy.GetCache().mFlags.mFlags, 0u);
    EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(LanguageResourceProxyTest, ACopyKeepsTheIdAndTheCache)
{
    LanguageResourceProxy proxy(7);
    proxy.Initialize();
    // With the line gone from the database, the text found in the copies can only have come from
    // the copied cache.
    mWords.mLines.erase(7);

    LanguageResourceProxy copy(proxy);
    EXPECT_EQ(copy.mLangID, 7);
    EXPECT_EQ(copy.GetText(false), "Hello.");
    EXPECT_EQ(copy.GetPrefix(false), "keeper");

    // The reflection copy too.
    MetaClassDescription* type = GetMetaClassDescription<LanguageResourceProxy>();
    auto* made = static_cast<LanguageResourceProxy*>(type->New());
    type->CopyConstruct(made, &proxy);
    EXPECT_EQ(made->mLangID, 7);
    EXPECT_EQ(made->GetText(false), "Hello.");
    type->Delete(made);
    EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(LanguageResourceProxyTest, GetTextKeepsTheCacheUnlessAskedToRefresh)
{
    LanguageResourceProxy proxy(7);
    proxy.Initialize();
    mWords.mLines[7] = FakeWords::Line{"guard", "Halt."};

    EXPECT_EQ(proxy.GetText(false), "Hello.");
    EXPECT_EQ(proxy.GetPrefix(false), "keeper");
    EXPECT_EQ(proxy.GetText(true), "Halt.");
    // One refresh replaces text and prefix together, so the prefix is already new although this
    // call asks for no refresh.
    EXPECT_EQ(proxy.GetPrefix(false), "guard");

    // A refresh of a line the new database lacks empties the cache.
    mWords.mLines.erase(7);
    EXPECT_EQ(proxy.GetText(false), "Halt.");
    EXPECT_EQ(proxy.GetText(true), "");
    EXPECT_EQ(proxy.GetPrefix(false), "");
    EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(LanguageResourceProxyTest, InitializeOfAMissingLineKeepsTheOldCache)
{
    LanguageResourceProxy proxy(7);
    proxy.Initialize();
    mWords.mLines.erase(7);
    proxy.Initialize();
    EXPECT_EQ(proxy.GetText(false), "Hello.");
    // HasResource turns false while the old text is still cached, so a filled cache is no proof
    // that the line still exists.
    EXPECT_FALSE(proxy.HasResource());
}

TEST_F(LanguageResourceProxyTest, IsSharedAlwaysRefreshes)
{
    LanguageResourceProxy proxy(7);
    EXPECT_FALSE(proxy.GetCache().mbShared);
    // IsShared takes no refresh argument and fetches by itself: the flag was false just above, and
    // the text is cached afterwards without any Initialize.
    EXPECT_TRUE(proxy.IsShared());
    EXPECT_EQ(proxy.GetText(false), "Hello.");
    mWords.mLines[7].shared = false;
    EXPECT_FALSE(proxy.IsShared());
}

TEST_F(LanguageResourceProxyTest, ReadingOrWritingFillsTheCacheFromTheGameDatabase)
{
    LanguageResourceProxy written(7);
    // Only the id is stored, as four bytes with the lowest first. The fetched text shows up in the
    // proxy's cache, not in the stream.
    const std::vector<uint8_t> bytes = Write(written);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 0, 0, 0}));
    EXPECT_EQ(written.GetText(false), "Hello.");

    // Reading replaces a cache taken from another line.
    mWords.mLines[9] = FakeWords::Line{"guard", "Halt."};
    LanguageResourceProxy read(9);
    read.Initialize();
    EXPECT_EQ(Read(read, bytes), eMetaOp_Succeed);
    EXPECT_EQ(read.mLangID, 7);
    EXPECT_EQ(read.GetText(false), "Hello.");
    EXPECT_EQ(read.GetPrefix(false), "keeper");

    // A truncated id fails the stream and fetches nothing.
    LanguageResourceProxy truncated;
    bool failed = false;
    Read(truncated, std::vector<uint8_t>{7, 0}, &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(truncated.GetText(false), "");
    EXPECT_THAT(Texts(), IsEmpty());
}

// Without a game database: one error line per fetch, and the cache unchanged.
TEST_F(LanguageResourceProxyTest, NoGameDatabasePrintsTheCallersErrorAndKeepsTheCache)
{
    LanguageResourceProxy proxy(7);
    proxy.Initialize();
    mWords.mbHasDatabase = false;
    mCapture.Clear();

    proxy.Initialize();
    EXPECT_EQ(proxy.GetText(true), "Hello.");
    EXPECT_TRUE(proxy.IsShared());
    // One message for Initialize, then one each for GetText(true) and IsShared, which both go
    // through RefreshFromDB.
    EXPECT_THAT(Texts(), ElementsAre(kNoDatabaseOnInitialize, kNoDatabaseOnRefresh, kNoDatabaseOnRefresh));

    mCapture.Clear();
    LanguageResourceProxy read;
    // Write runs first as the argument of Read, and each reports the failed fetch with the
    // Initialize message. The id still streams correctly.
    EXPECT_EQ(Read(read, Write(proxy)), eMetaOp_Succeed);
    EXPECT_EQ(read.mLangID, 7);
    EXPECT_EQ(read.GetText(false), "");
    EXPECT_THAT(Texts(), ElementsAre(kNoDatabaseOnInitialize, kNoDatabaseOnInitialize));
}

} // namespace
} // namespace dialog_test
