/*
 * Tests the text tools of a dialog line: checking its acting commands, exporting it as a
 * tab-separated row, swapping its language id and collecting ids over a resource's lines and
 * texts. The fixture installs a fake one-line language database and gives a line the same id, 42,
 * so a test sets the line's words by writing to the fake. Several outputs start out stale or
 * already filled, which shows whether a call resets them or adds to them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/resource/DialogResource.h"
#include "resource/tests/MountedCacheTest.h"
#include "shell/seams/LocalizationSeam.h"

namespace dialog_test {
namespace {

// One line of a language database, as the test sets it.
class FakeLine : public LocalizationSeam {
public:
    bool GetLanguageResource(int id, String& prefix, String& text, bool& shared) override
    {
        // Another id fails with the outputs untouched; ids 7 and 9 below stand for lines the
        // database lacks this way.
        if (id != mId)
            return false;
        prefix = mPrefix;
        text = mText;
        shared = mbShared;
        return true;
    }

    int mId = 42;
    String mPrefix = "KEEPER";
    String mText;
    bool mbShared = true;
};

class DialogLineToolsTest : public MountedCacheTest<EngineLibrary::eDialog> {
protected:
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        mResource.mName = "talk.dlg";
        mResource.NewLine(&mpLine);
        mpLine->mLangResProxy.mLangID = 42;
    }

    std::string Row(uint32_t options, int number = 7, int width = 6)
    {
        String out = "stale";
        mpLine->ExportRow(out, number, width, &options);
        return out.ToStdString();
    }

    FakeLine mLines;
    // Declared after mLines, whose address it takes, so it is destroyed first and the fake
    // outlives it.
    ScopedSeam<LocalizationSeam> mInstall{&mLines};
    DialogResource mResource;
    Ptr<DialogLine> mpLine;
};

// Acceptance: good and bad directions; the bad ones under the header.
TEST_F(DialogLineToolsTest, ParseActingCommandsListsTheDirectionsThatFail)
{
    String errors = "stale";
    mLines.mText = "Hello there.";
    EXPECT_TRUE(mpLine->ParseActingCommands(errors));
    EXPECT_TRUE(errors.empty());
    mLines.mText = "Hi {look cam} and {pause 1.5} {stop}";
    EXPECT_TRUE(mpLine->ParseActingCommands(errors));
    EXPECT_TRUE(errors.empty());
    // {look} and {alias} are the two that fail. [aside] is not in braces and the last {stop is
    // never closed, so neither is listed.
    mLines.mText = "Hi {look cam} {look} [aside] {alias} {stop";
    EXPECT_FALSE(mpLine->ParseActingCommands(errors));
    EXPECT_EQ(errors, "The following acting commands failed to parse:\n"
                      "-----------------------------------------------------\n"
                      "- look\n"
                      "- alias\n");
    // A line the database lacks has no directions.
    mpLine->mLangResProxy.mLangID = 7;
    EXPECT_TRUE(mpLine->ParseActingCommands(errors));
    EXPECT_TRUE(errors.empty());
}

// Acceptance: each option's columns in order, the number padded.
TEST_F(DialogLineToolsTest, ExportRowGivesTheColumnsTheOptionsAskFor)
{
    mLines.mText = "[aside] Hello {look cam} there {stop acting} friend {stop}";
    const std::string head = "42\ttalk.dlg\tKEEPER\t";
    String out = "stale";
    mpLine->ExportRow(out, 7, 6, nullptr);
    EXPECT_EQ(out.ToStdString(), head + "[aside] Hello {look cam} there {stop acting} friend {stop}\t000007\ttrue");
    // Each row follows head. A bare {stop} goes only when both remove flags are set, and the
    // spaces around a removed section stay, hence the two spaces before "friend".
    // eExportVoiceExists without a voice file still adds its tab.
    const struct {
        uint32_t options;
        std::string row;
    } cases[] = {
        {0, "[aside] Hello {look cam} there {stop acting} friend {stop}\t000007\ttrue"},
        {DialogLine::eExportRemoveAct, "[aside] Hello {look cam} there  friend {stop}\t000007\ttrue"},
        {DialogLine::eExportRemoveLook, "[aside] Hello  there {stop acting} friend {stop}\t000007\ttrue"},
        {DialogLine::eExportRemoveAct | DialogLine::eExportRemoveLook, "[aside] Hello  there  friend \t000007\ttrue"},
        {DialogLine::eExportRemoveComments, " Hello {look cam} there {stop acting} friend {stop}\t000007\ttrue"},
        {DialogLine::eExportListComments,
         "[aside] Hello {look cam} there {stop acting} friend {stop}\t000007\ttrue\t[aside]"},
        {DialogLine::eExportListAct | DialogLine::eExportListLook | DialogLine::eExportVoiceExists,
         "[aside] Hello {look cam} there {stop acting} friend {stop}\t000007\ttrue\t{stop acting}\t{look cam}\t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Row(c.options), head + c.row) << c.options;

    // Several of a kind, and a voice file that exists.
    mLines.mText = "{look cam} a {stop looking} b [x] [y]";
    mLines.mbShared = false;
    mDir.WriteFile("42.wav", "RIFF");
    // Comments come before looks, several entries are joined with a comma and a space, and {stop
    // looking} counts as a look. The voice file is named by the line's id.
    EXPECT_EQ(Row(DialogLine::eExportListLook | DialogLine::eExportListComments | DialogLine::eExportVoiceExists),
              head + "{look cam} a {stop looking} b [x] [y]\t000007\tfalse\t[x], [y]\t{look cam}, {stop looking}\t"
                     "EXISTS");
    // The width is a minimum: seven digits in a width of 6 are not cut, and width 0 pads nothing.
    EXPECT_EQ(Row(0, 1234567, 6), head + "{look cam} a {stop looking} b [x] [y]\t1234567\tfalse");
    EXPECT_EQ(Row(0, 3, 0), head + "{look cam} a {stop looking} b [x] [y]\t3\tfalse");
    // Only actors: a speaker the actor map does not know exports nothing.
    EXPECT_EQ(Row(DialogLine::eExportOnlyActors), "");
}

TEST_F(DialogLineToolsTest, SwapLanguageIDChangesOnlyTheOldIdAndSaysSo)
{
    mCapture.Clear();
    EXPECT_EQ(mpLine->SwapLanguageID(42, 50), 42);
    EXPECT_EQ(mpLine->mLangResProxy.mLangID, 50);
    // The return value is the id held before the call. Here 1 is not the line's id, so 50 stays,
    // yet the log line still comes out.
    EXPECT_EQ(mpLine->SwapLanguageID(1, 2), 50);
    EXPECT_EQ(mpLine->mLangResProxy.mLangID, 50);
    EXPECT_EQ(mCapture.Text(), "Swap\nSwap\n");
}

// Lines the database holds report their id once however often they are
// collected; a text only when its own id is asked for.
TEST_F(DialogLineToolsTest, TheCollectWalksAddEachHeldIdOnce)
{
    Ptr<DialogLine> missing, again;
    mResource.NewLine(&missing);
    missing->mLangResProxy.mLangID = 9;
    mResource.NewLine(&again);
    again->mLangResProxy.mLangID = 42;
    DArray<int> ids;
    ids.Add(5);
    // Of the line ids 42, 9 and 42 the fake holds only 42; the 5 already there stays, and the
    // second walk adds no duplicate.
    mResource.CollectFromLines(&ids, 1, 0);
    mResource.CollectFromLines(&ids, 0, 0);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{5, 42}));
    Map<int, int> counts;
    mResource.BroadcastToLines(counts);
    // Both lines with id 42 count here. The size is checked first, since counts[42] would insert a
    // missing key.
    EXPECT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[42], 2);

    Ptr<DialogText> text;
    mResource.NewText(&text, "sign");
    text->mLangResProxy.mLangID = 42;
    DArray<int> texts;
    // With 1 the text adds nothing although the database holds 42; with 0 its id is added.
    mResource.CollectFromTexts(&texts, 1, 0);
    EXPECT_EQ(texts.GetSize(), 0);
    mResource.CollectFromTexts(&texts, 0, 0);
    EXPECT_EQ(texts.GetSize(), 1);
}

} // namespace
} // namespace dialog_test
