/*
 * Checks where RenderDevice puts letterbox bars and viewports for a forced 16:9 picture, on a
 * windowed device with a 1024 x 768 back buffer. Rectangles come back through output parameters,
 * while clears are read from the device's call trace. The forced aspect, the letterbox switch and
 * the back-buffer size are static state, so a test that changes them also puts them back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/tests/device/RenderDeviceTestSupport.h"

namespace {

using render_test::RenderDeviceTest;
using testing::ElementsAre;
using testing::IsEmpty;

class DisplayTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        // A desktop the window fits on: a window is never made larger than that.
        Adapter().mDisplayMode = {1920, 1080, 60, eFormatX8R8G8B8};
        // The desktop mode and the stored size must both be in place before CreateWindowed, since
        // the numbers expected below are worked out from a 1024 x 768 back buffer.
        mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(1024.0f, 768.0f), true);
        CreateWindowed();
    }
    void TearDown() override
    {
        mTestDevice.State().mLetterboxActive = false;
        RenderDeviceTest::TearDown();
    }

    // Empties the trace as it returns it, so the next call sees just the device calls made in
    // between.
    std::vector<std::string> Take() { return Device()->GetTrace().TakeLines(); }
};

TEST_F(DisplayTest, BarRectangles)
{
    struct Case {
        int width, height;
        bool bars;
        int barHeight, bottomY;
    };
    // A width of 1024 at 16:9 needs 576 rows; 768 - 576 leaves 192, so a bar is 96 high and the
    // bottom one starts at 768 - 96 = 672.
    const Case cases[] = {
        {1024, 768, true, 96, 672}, {800, 600, true, 75, 525},
        {2560, 1080, false, 0, 0}, // pillarbox: no horizontal bars
        {1280, 720, false, 0, 0},  // 719 rows: a bar of 0
        {1282, 722, false, 0, 0},  // a bar of 1 row is not a bar
    };
    RenderDevice::SetForcedAspect(true, 16.0f / 9.0f);
    for (const Case& c : cases) {
        int x = -1, y = -1, w = -1, h = -1;
        ASSERT_EQ(RenderDevice::TopBarRect(c.width, c.height, x, y, w, h), c.bars) << c.width;
        if (!c.bars)
            continue;
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.barHeight);
        ASSERT_TRUE(RenderDevice::BottomBarRect(c.width, c.height, x, y, w, h));
        EXPECT_EQ(y, c.bottomY);
        EXPECT_EQ(h, c.barHeight);
    }
    RenderDevice::SetForcedAspect(false, 16.0f / 9.0f);
}

TEST_F(DisplayTest, ClearsTheBarsOnlyWhenForcedAndPresent)
{
    // ViewportRect lists width and height before x and y, whereas the trace prints x and y first.
    RenderDevice::SetViewport(ViewportRect{1024, 575, 0, 96, 0.0f, 1.0f});
    Take();
    RenderDevice::ClearLetterboxBars(15);
    EXPECT_THAT(Take(), IsEmpty());

    RenderDevice::SetForcedAspect(true, 16.0f / 9.0f);
    RenderDevice::ClearLetterboxBars(15);
    // The argument shifts both inner edges down by 15 rows: the top clear covers 96 + 15 = 111,
    // and the bottom one starts at 672 + 15 = 687 with 96 - 15 = 81 left. The last call restores
    // the viewport that was set before the clears.
    EXPECT_THAT(Take(), ElementsAre("SetViewport(0, 0, 1024, 111, 0, 1)", "Clear(0, null, Target, 0x00000000, 1, 0)",
                                    "SetViewport(0, 687, 1024, 81, 0, 1)", "Clear(0, null, Target, 0x00000000, 1, 0)",
                                    "SetViewport(0, 96, 1024, 575, 0, 1)"));

    // A 1280 x 720 back buffer has no bars to clear.
    RenderDevice::SetBackBufferSize(1280, 720);
    RenderDevice::ClearLetterboxBars(0);
    EXPECT_THAT(Take(), IsEmpty());
    RenderDevice::SetBackBufferSize(1024, 768);
    RenderDevice::SetForcedAspect(false, 16.0f / 9.0f);
}

TEST_F(DisplayTest, ViewportsFollowTheLetterboxSwitch)
{
    struct Case {
        bool force, letterbox;
        ViewportRect expected;
    };
    // Both switches must be on for a reduced viewport. Its height is 575, one less than the exact
    // 576, in line with the 719 rows noted above for 1280 x 720.
    const Case cases[] = {
        {false, false, {1024, 768, 0, 0, 0.0f, 1.0f}},
        {false, true, {1024, 768, 0, 0, 0.0f, 1.0f}},
        {true, false, {1024, 768, 0, 0, 0.0f, 1.0f}},
        {true, true, {1024, 575, 0, 96, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        RenderDevice::SetForcedAspect(c.force, 16.0f / 9.0f);
        mTestDevice.State().mLetterboxActive = c.letterbox;
        // None of these starting values is an expected one, so a field that MakeViewport left
        // unwritten would fail the comparison.
        ViewportRect viewport{1, 2, 3, 4, 0.5f, 0.5f};
        RenderDevice::MakeViewport(1024, 768, viewport);
        EXPECT_EQ(viewport, c.expected) << c.force << c.letterbox;
    }
    RenderDevice::SetForcedAspect(false, 16.0f / 9.0f);

    RenderDevice::SetViewport(ViewportRect{10, 10, 5, 5, 0.0f, 1.0f});
    RenderDevice::SetFullBackBufferViewport();
    ViewportRect full;
    RenderDevice::GetViewport(full);
    EXPECT_EQ(full, (ViewportRect{1024, 768, 0, 0, 0.0f, 1.0f}));

    // The ratio set alone does not change the back buffer's.
    RenderDevice::SetAspectRatio(2.0f);
    EXPECT_FLOAT_EQ(RenderDevice::GetAspectRatio(), 1024.0f / 768.0f);
    EXPECT_FLOAT_EQ(RenderDevice::GetBackBufferAspectRatio(), 1024.0f / 768.0f);
    // The flag is set directly because SetForcedAspect takes a ratio of its own, and the 2.0
    // stored above is the one under test.
    mTestDevice.State().mForceAspect = true;
    EXPECT_EQ(RenderDevice::GetAspectRatio(), 2.0f);
    EXPECT_FLOAT_EQ(RenderDevice::GetBackBufferAspectRatio(), 1024.0f / 768.0f);
    RenderDevice::SetForcedAspect(false, 16.0f / 9.0f);
}

} // namespace
