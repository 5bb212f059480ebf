/*
 * Draws full-screen textures, the dim selection, cursors and screen-space passes, and checks them
 * through the log of a PassEffectManager. Each test makes its draw call, then reads the log:
 * Lines() gives the order of passes and draws, Drawn() the last render instance, and Placement()
 * where its world matrix put the quad. The lines pile up over a whole test, so a test clears them
 * before it expects a fresh sequence, while the instance and matrices show the last draw alone.
 * Forced aspect is static state of RenderDevice, so the fixture switches it off after each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/buffers/FullscreenQuads.h"
#include "render/effects/params/Z6EffectMaterialInterface.h"
#include "render/effects/params/Z6EffectMatricesInterface.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectTypes.h"
#include "render/screenspace/ScreenSpaceDraws.h"
#include "render/tests/aftereffects/PassEffectManager.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "render/tests/ScopedProjectionCameras.h"
#include "render/textures/Z6Texture.h"
#include "shell/window/CursorPicture.h"

namespace {

using aftereffect_test::PassEffectManager;
using testing::ElementsAre;
using testing::IsEmpty;

using render_test::SizedWindow;

class ScreenSpaceTest : public render_test::RenderDeviceTest {
protected:
    void SetUp() override
    {
        // The base comes first because the preferences written below are reached through its
        // mpPrefs. The window size is stored before CreateWindowed, and both effects get their
        // pass counts before the quality level is selected.
        RenderDeviceTest::SetUp();
        mpManager = std::make_unique<PassEffectManager>();
        mpManager->SetPasses(eEffect_Text, 1);
        mpManager->SetPasses(eEffect_FX_Glow, 3);
        mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(1280.0f, 720.0f), true);
        CreateWindowed();
        SelectEffectQualityLevel(0);
    }

    void TearDown() override
    {
        // One test leaves the aspect forced. As the setting is static, the next test would
        // otherwise measure its screen by the viewport instead of the window.
        RenderDevice::SetForcedAspect(false, 16.0f / 9.0f);
        RenderDeviceTest::TearDown();
        // The manager goes last, so it still exists while the base shuts down.
        mpManager.reset();
    }

    // Returned by reference to let a test clear the log between two draws.
    std::vector<std::string>& Lines() { return mpManager->mLog.mLines; }
    const Z6RenderInst& Drawn() { return mpManager->mLog.mLastInstance; }
    // The world matrix's scale and translation as (sx, sy, tx, ty).
    std::vector<float> Placement()
    {
        // The translation sits in the fourth row, so a point is a row vector multiplied from the
        // left.
        const Matrix4& w = mpManager->mLog.mWorld;
        return {w.m[0][0], w.m[1][1], w.m[3][0], w.m[3][1]};
    }

    std::unique_ptr<PassEffectManager> mpManager;
    render_test::ScopedProjectionCameras mCameras;
};

TEST_F(ScreenSpaceTest, FullscreenTextureSpans)
{
    struct Case {
        int width, height;
        bool keepAspect, flip;
        float left, right, bottom, top;
    };
    // The span is the window's aspect divided by 16:9, centred on 0.5. For 1024 x 768 that is
    // 1.3333 / 1.7778 = 0.75, so 0.125 to 0.875 and the picture's sides are cut off. For 2560 x
    // 1080 it is 1.3333, so the span reaches a sixth past either edge. Without keepAspect it stays
    // 0 to 1, flip swaps bottom and top, and a window of size zero gets the full span.
    const Case cases[] = {
        {1024, 768, true, false, 0.125f, 0.875f, 0.0f, 1.0f},
        {2560, 1080, true, false, -0.16666669f, 1.1666667f, 0.0f, 1.0f},
        {1280, 720, true, false, 0.0f, 1.0f, 0.0f, 1.0f},
        {1024, 768, false, false, 0.0f, 1.0f, 0.0f, 1.0f},
        {1024, 768, false, true, 0.0f, 1.0f, 1.0f, 0.0f},
        {0, 0, true, false, 0.0f, 1.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SizedWindow window(c.width, c.height);
        float l, r, b, t;
        RenderDevice::GetFullscreenTextureSpan(c.keepAspect, c.flip, l, r, b, t);
        // Left and right come from a division and are compared with a tolerance; bottom and top
        // are plain 0 or 1 and must match exactly.
        EXPECT_FLOAT_EQ(l, c.left) << c.width;
        EXPECT_FLOAT_EQ(r, c.right) << c.width;
        EXPECT_EQ(b, c.bottom) << c.width;
        EXPECT_EQ(t, c.top) << c.width;
    }
}

TEST_F(ScreenSpaceTest, FullscreenTextureDrawsTheUnitQuadThroughItsSpan)
{
    SizedWindow window(1024, 768);
    Z6Texture texture;
    RenderDevice::RenderFullscreenTexture(&texture, Color(1.0f, 1.0f, 1.0f, 1.0f), true, false);
    EXPECT_THAT(Lines(), ElementsAre("3.Begin(0)", "3.Draw(3)", "3.EndPass", "3.End"));
    EXPECT_EQ(Drawn().mpVertices, FullscreenQuads::GetUnitQuad());
    // The unit quad's x from 0 to 1 lands at clip -1/0.75 - 1/3 ... : corner
    // 0.125 of the span is the left clip edge.
    const Matrix4& wvp = mpManager->mLog.mWorldViewProjection;
    // With a span 0.75 wide the scale is 2 / 0.75 = 8/3 and the offset -4/3, so 0.125 gives 1/3 -
    // 4/3 = -1 and 0.875 gives 7/3 - 4/3 = 1.
    EXPECT_FLOAT_EQ(0.125f * wvp.m[0][0] + wvp.m[3][0], -1.0f);
    EXPECT_FLOAT_EQ(0.875f * wvp.m[0][0] + wvp.m[3][0], 1.0f);
    EXPECT_EQ(Drawn().mState.GetRenderState(Z6RenderStateBlock::eRSAlphaBlendEnable), 0u);
    EXPECT_EQ(Drawn().mState.GetRenderState(Z6RenderStateBlock::eRSZEnable), 0u);
    EXPECT_EQ(Drawn().mState.GetRenderState(Z6RenderStateBlock::eRSCullMode), 1u);

    // No texture, or no text effect, draws nothing.
    Lines().clear();
    RenderDevice::RenderFullscreenTexture(nullptr, Color(1.0f, 1.0f, 1.0f, 1.0f), true, false);
    // This manager is given no passes, which makes the case without a text effect.
    PassEffectManager empty;
    RenderDevice::RenderFullscreenTexture(&texture, Color(1.0f, 1.0f, 1.0f, 1.0f), true, false);
    EXPECT_THAT(Lines(), IsEmpty());
}

TEST_F(ScreenSpaceTest, DimSelectionQuadAtAResolution)
{
    auto* texture = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
    // RenderDimSelection takes no texture, so one has to be in the object cache under this name
    // before the call.
    mpEngine->mObjCache.AddObject<Z6Texture>("DimSelection.d3dtx", texture);
    SizedWindow window(1280, 720);
    RenderDimSelection(100, 50, 200, 100);
    EXPECT_THAT(Lines(), ElementsAre("3.Begin(0)", "3.Draw(3)", "3.EndPass", "3.End"));
    // The y given counts from the top and the quad is placed by its lower edge counted from the
    // bottom: 720 - 50 - 100 = 570.
    EXPECT_THAT(Placement(), ElementsAre(200.0f, 100.0f, 100.0f, 570.0f));
    EXPECT_EQ(Drawn().mState.GetRenderState(Z6RenderStateBlock::eRSAlphaBlendEnable), 1u);
    EXPECT_EQ(Drawn().mpVertices, FullscreenQuads::GetUnitQuad());
    // Pixel (0, 0) of the screen is the clip corner (-1, -1) at the bottom.
    const Matrix4& wvp = mpManager->mLog.mWorldViewProjection;
    EXPECT_FLOAT_EQ(wvp.m[3][0], 100.0f / 640.0f - 1.0f);
    EXPECT_FLOAT_EQ(wvp.m[3][1], 570.0f / 360.0f - 1.0f);

    // Windowed, the corner is kept on screen; the size is not clamped.
    RenderDimSelection(-20, 900, 200, 100);
    // x is raised from -20 to 0 and y lowered from 900 to 720, which gives 720 - 720 - 100 = -100.
    // Only the corner is clamped, so the quad may lie wholly below the screen.
    EXPECT_THAT(Placement(), ElementsAre(200.0f, 100.0f, 0.0f, -100.0f));
    // Forced, the screen is the letterboxed viewport and x stays.
    RenderDevice::SetForcedAspect(true, 16.0f / 9.0f);
    RenderDevice::SetViewport(ViewportRect{1280, 540, 0, 90, 0.0f, 1.0f});
    RenderDimSelection(-20, 50, 200, 100);
    // The height is now the viewport's 540, not the window's 720: 540 - 50 - 100 = 390.
    EXPECT_THAT(Placement(), ElementsAre(200.0f, 100.0f, -20.0f, 390.0f));
}

TEST_F(ScreenSpaceTest, ScreenSpacePassDrawsOneOrEveryPass)
{
    Handle<Z6EffectBinary> glow = GetEffectBinary(eEffect_FX_Glow, 0);
    // A pass index of 0 or more draws that pass alone; -1, used below, draws all three inside a
    // single End.
    ASSERT_NE(RenderScreenSpacePass(glow, nullptr, 2, nullptr), nullptr);
    EXPECT_THAT(Lines(), ElementsAre("29.Begin(2)", "29.Draw(3)", "29.EndPass", "29.End"));
    EXPECT_EQ(Drawn().mpVertices, FullscreenQuads::GetScreenQuad());
    EXPECT_EQ(Drawn().mState.GetRenderState(Z6RenderStateBlock::eRSStencilEnable), 0u);
    EXPECT_EQ(Drawn().mState.GetRenderState(Z6RenderStateBlock::eRSZWrite), 0u);

    Lines().clear();
    ASSERT_NE(RenderScreenSpacePass(glow, nullptr, -1, nullptr), nullptr);
    EXPECT_THAT(Lines(), ElementsAre("29.Begin(0)", "29.Draw(3)", "29.EndPass", "29.Begin(1)", "29.Draw(3)",
                                     "29.EndPass", "29.Begin(2)", "29.Draw(3)", "29.EndPass", "29.End"));

    // A template's matrices block stays; its screen-space block is replaced.
    Z6EffectMatricesInterface own;
    // Both blocks live until the test ends, so a newly made block cannot happen to have the
    // address of the stale one.
    Z6EffectMaterialInterface stale;
    Z6RenderInst templ;
    templ.mpParams[Z6RenderInst::eParamMatrices] = &own;
    templ.mpParams[Z6RenderInst::eParamScreenSpace] = &stale;
    ASSERT_NE(RenderScreenSpacePass(glow, nullptr, 0, &templ), nullptr);
    EXPECT_EQ(Drawn().mpParams[Z6RenderInst::eParamMatrices], &own);
    EXPECT_NE(Drawn().mpParams[Z6RenderInst::eParamScreenSpace], &stale);

    Lines().clear();
    // An empty effect handle is answered with null before any pass begins.
    EXPECT_EQ(RenderScreenSpacePass(Handle<Z6EffectBinary>(), nullptr, -1, nullptr), nullptr);
    EXPECT_THAT(Lines(), IsEmpty());
}

// A cursor picture as the play mode hands it over.
CursorPicture Picture(int x, int y, float size, float offsetX, float offsetY, const char* texture,
                      const char* primaryTexture)
{
    CursorPicture picture;
    picture.mX = x;
    picture.mY = y;
    picture.mSize = size;
    picture.mOffsetX = offsetX;
    picture.mOffsetY = offsetY;
    // A null name leaves the handle empty, which is how a test asks for a cursor without that
    // texture.
    if (texture)
        picture.mTexture.SetObject(String(texture), GetMetaClassDescription<Z6Texture>());
    if (primaryTexture)
        picture.mPrimaryTexture.SetObject(String(primaryTexture), GetMetaClassDescription<Z6Texture>());
    return picture;
}

TEST_F(ScreenSpaceTest, CursorsDrawFromTheirPictures)
{
    mpEngine->mObjCache.AddObject<Z6Texture>("arrow.d3dtx",
                                             static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New()));
    SizedWindow window(1280, 720);
    // At the bottom-right corner, moved up by its offset; one without a
    // texture of its own takes the primary cursor's.
    const CursorPicture corner = Picture(1280, 720, 32.0f, 0.0f, 5.0f, "arrow.d3dtx", "arrow.d3dtx");
    const CursorPicture pictures[] = {corner, Picture(-40, 100, 16.0f, 2.0f, 0.0f, nullptr, "arrow.d3dtx")};

    RenderDevice::RenderCursor(pictures);
    // Only the draws are counted, one for each picture, so how passes are grouped around them is
    // left open.
    EXPECT_EQ(std::count(Lines().begin(), Lines().end(), "3.Draw(3)"), 2);
    // The last drawn: x clamped to 0 plus the offset; y from the top.
    EXPECT_THAT(Placement(), ElementsAre(16.0f, 16.0f, 2.0f, 720.0f - 100.0f - 16.0f));
    EXPECT_EQ(Drawn().mState.GetRenderState(Z6RenderStateBlock::eRSAlphaBlendEnable), 1u);

    RenderDevice::RenderCursor({&corner, 1});
    // x stays at 1280 and y is 720 - 720 - 32 + 5 = -27. The clamp ignores the cursor's size, so
    // at this corner the quad starts at the screen's right edge.
    EXPECT_THAT(Placement(), ElementsAre(32.0f, 32.0f, 1280.0f, -27.0f));

    // Without any texture nothing is drawn.
    Lines().clear();
    const CursorPicture bare = Picture(10, 10, 32.0f, 0.0f, 0.0f, nullptr, nullptr);
    RenderDevice::RenderCursor({&bare, 1});
    EXPECT_THAT(Lines(), IsEmpty());
}

} // namespace
