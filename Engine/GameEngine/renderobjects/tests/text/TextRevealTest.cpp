/*
 * Drives the paging and reveal of RenderObject_Text against a fake AnimationSeam, so that lengths
 * and times are plain numbers set by each test. Lengths and times go in through Make or Of, the
 * text reads them through the seam, and what it writes back (time, flags, reference count) is read
 * again through Of. The tests go from the display fraction to the page it selects, then to the
 * glyphs that page shows. Most texts come from the fixture's LaidOut, which must run before pages
 * or quads are checked.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/seams/Seam.h"
#include "renderobjects/tests/text/TextTestSupport.h"
#include "shell/seams/AnimationSeam.h"

namespace {

using RO = RenderObject_Text;

// Controllers as lengths, times, parents, flags and reference counts.
class FakeControllers : public AnimationSeam {
public:
    struct State {
        float mLength = 0.0f;
        float mTime = 0.0f;
        PlaybackController* mpParent = nullptr;
        uint32_t mFlags = 0;
        int mRefs = 0;
    };

    // A controller here is only an address inside mStorage that serves as a map key; nothing may
    // dereference it. Each call takes the next byte, so one fake can hand out at most eight
    // controllers.
    PlaybackController* Make(float length, float time, PlaybackController* parent = nullptr)
    {
        auto* controller = reinterpret_cast<PlaybackController*>(&mStorage[mStates.size()]);
        mStates[controller] = State{length, time, parent, 0, 0};
        return controller;
    }
    State& Of(PlaybackController* c) { return mStates[c]; }

    void PlaybackControllerModifyRefCount(PlaybackController* c, int delta) override { mStates[c].mRefs += delta; }
    float PlaybackControllerGetLength(PlaybackController* c) override { return mStates[c].mLength; }
    float PlaybackControllerGetTime(PlaybackController* c) override { return mStates[c].mTime; }
    // Climbs the parents until one has none, so a controller made without a parent is its own
    // root.
    PlaybackController* PlaybackControllerGetRoot(PlaybackController* c) override
    {
        while (mStates[c].mpParent)
            c = mStates[c].mpParent;
        return c;
    }
    // Stores the time unclamped, so a cap seen in a test comes from the text object and not from
    // the fake.
    void PlaybackControllerSetTime(PlaybackController* c, float time) override { mStates[c].mTime = time; }
    // Flags accumulate, as in a real OR, so a stray flag set earlier would show up in an equality
    // check.
    void PlaybackControllerSetFlags(PlaybackController* c, uint32_t flags) override { mStates[c].mFlags |= flags; }

private:
    char mStorage[8] = {};
    std::map<PlaybackController*, State> mStates;
    ScopedSeam<AnimationSeam> mInstall{this};
};

class TextRevealTest : public text_test::TextTest {
protected:
    // The text gives its reference back through the seam when it is destroyed. TearDown resets
    // mpText while this member still exists, so that call still finds the fake's states.
    FakeControllers mControllers;
};

TEST_F(TextRevealTest, TheDisplayFractionComesFromThePercentOrTheController)
{
    struct Case {
        const char* mName;
        float mPercent;
        float mLength, mTime;
        float mExpected;
    };
    // Worked values: 0.5 gains the 0.000001 bias; 4.625 / (10 - 0.75) is 0.5; 9.5 / 9.25 is
    // clamped to 1; a length of exactly 0.75 skips the division.
    const Case cases[] = {
        {"a percent below 1 wins over the controller", 0.5f, 10.0f, 9.0f, 0.500001f},
        {"the controller ends the reveal 0.75 s early", 1.0f, 10.0f, 4.625f, 0.5f},
        {"past the reveal", 1.0f, 10.0f, 9.5f, 1.0f},
        {"a controller of 0.75 s reveals everything", 1.0f, 0.75f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        RenderObject_Text text;
        text.mPercentToDisplay = c.mPercent;
        text.SetPlaybackController(mControllers.Make(c.mLength, c.mTime));
        EXPECT_FLOAT_EQ(text.GetDisplayFraction(), c.mExpected) << c.mName;
        text.SetPlaybackController(nullptr);
    }
    RenderObject_Text alone;
    EXPECT_EQ(alone.GetDisplayFraction(), 1.0f);
}

TEST_F(TextRevealTest, TheControllerIsHeldByOneReference)
{
    PlaybackController* first = mControllers.Make(1.0f, 0.0f);
    PlaybackController* second = mControllers.Make(1.0f, 0.0f);
    {
        RenderObject_Text text;
        text.SetPlaybackController(first);
        text.SetPlaybackController(first);
        EXPECT_EQ(mControllers.Of(first).mRefs, 1);
        text.SetPlaybackController(second);
        EXPECT_EQ(mControllers.Of(first).mRefs, 0);
        EXPECT_EQ(mControllers.Of(second).mRefs, 1);
    }
    EXPECT_EQ(mControllers.Of(second).mRefs, 0);
}

TEST_F(TextRevealTest, AdvancePageMovesTheRootToTheEndOfTheCurrentPage)
{
    // 0.25 becomes 25 units. A word of two letters is 20 wide and two words with a space are 44,
    // so each word takes a line and two lines make a page.
    mpText->SetWrapWidth(0.25f);
    LaidOut("aa bb cc dd ee", RO::eLeftJustified | RO::eTop, 2);
    ASSERT_EQ(mpText->GetNumPages(), 3);
    EXPECT_FALSE(mpText->AdvancePage());

    // First page: its end is byte 6 of 14.
    mpText->mCurPage = 0;
    PlaybackController* root = mControllers.Make(100.0f, 10.0f);
    PlaybackController* own = mControllers.Make(14.0f, 2.0f, root);
    mpText->SetPlaybackController(own);
    EXPECT_TRUE(mpText->AdvancePage());
    // The page ends at 14 * 6 / 14 = 6 on the text's controller, which stands at 2, so the root
    // moves on by 4, from 10 to 14.
    EXPECT_FLOAT_EQ(mControllers.Of(root).mTime, 10.0f + (14.0f * 6.0f / 14.0f - 2.0f));
    EXPECT_EQ(mControllers.Of(root).mFlags, RO::kRootAdvancedFlag);
    EXPECT_EQ(mControllers.Of(own).mFlags, RO::kTextAdvancedFlag);

    // Last page: forward by the remaining time, at most to the root's end.
    mpText->mCurPage = 2;
    // The text's controller still stands at 2, so 12 remain; 95 + 12 = 107 is cut to the root's
    // length of 100.
    mControllers.Of(root).mTime = 95.0f;
    EXPECT_TRUE(mpText->AdvancePage());
    EXPECT_FLOAT_EQ(mControllers.Of(root).mTime, 100.0f);

    // A controller that is its own root goes to its end; an empty text too.
    PlaybackController* alone = mControllers.Make(8.0f, 3.0f);
    mpText->SetPlaybackController(alone);
    EXPECT_TRUE(mpText->AdvancePage());
    EXPECT_EQ(mControllers.Of(alone).mTime, 8.0f);
    LaidOut("");
    mControllers.Of(alone).mTime = 1.0f;
    EXPECT_TRUE(mpText->AdvancePage());
    EXPECT_EQ(mControllers.Of(alone).mTime, 8.0f);
}

TEST_F(TextRevealTest, TheDisplayedPageFollowsTheRevealAndTheLayoutTakesIt)
{
    mpText->SetWrapWidth(0.25f);
    LaidOut("aa bb cc dd ee", RO::eLeftJustified | RO::eTop, 2);
    struct Case {
        float mPercent;
        int mPage;
    };
    // Page starts 0, 6, 12 of 14 bytes.
    for (const Case& c : {Case{0.1f, 0}, Case{0.5f, 1}, Case{0.9f, 2}, Case{1.0f, 2}}) {
        mpText->mPercentToDisplay = c.mPercent;
        EXPECT_EQ(mpText->GetDisplayedPage(), c.mPage) << c.mPercent;
    }
    mpText->mPercentToDisplay = 0.5f;
    mpText->PrepareToRender();
    EXPECT_EQ(mpText->mCurPage, 1);
    // "cc dd": four quads, the first at the top line.
    EXPECT_EQ(QuadCount(), 4);
    EXPECT_EQ(Corner(0, 1), Vector3(0.0f, -text_test::kLineHeight, 1.0f));
}

TEST_F(TextRevealTest, CountVisibleGlyphsRevealsThePagesShareAtThePlaybackSpeed)
{
    const std::string hundred(100, 'a');
    LaidOut(hundred.c_str());
    PlaybackController* controller = mControllers.Make(10.0f, 4.625f);
    mpText->SetPlaybackController(controller);
    mpText->mPlaybackSpeed = 5.0f;
    // Half of the reveal at speed 5 would ask for 250 glyphs, more than the page's 100.
    EXPECT_EQ(mpText->CountVisibleGlyphs(0), 100);
    mpText->mPlaybackSpeed = 1.0f;
    EXPECT_EQ(mpText->CountVisibleGlyphs(0), 50);
    mpText->mPlaybackSpeed = 0.0f;
    EXPECT_EQ(mpText->CountVisibleGlyphs(0), 0);
    // Only the page's own glyphs count, and never whitespace.
    mpText->SetPlaybackController(nullptr);
    // The speed is still 0 from the step above, yet both visible glyphs of the page are expected
    // once no controller is attached.
    LaidOut("a X\nb");
    EXPECT_EQ(mpText->CountVisibleGlyphs(0), 2);
    EXPECT_EQ(mpText->CountVisibleGlyphs(1), 1);
}

} // namespace
