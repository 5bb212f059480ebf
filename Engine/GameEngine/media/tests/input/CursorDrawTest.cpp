/*
 * Exercises how cursors reach the screen and how their positions read back under a letterbox. A
 * replacement effect manager answers requests for the text effect with an effect that applies each
 * render instance's parameter blocks and writes the results to one shared list of quads. The
 * drawing test sets up cursors, runs the play mode's gathering and the device's cursor rendering,
 * and compares that list with hand-computed quads. The position test goes through the input seam
 * instead and needs no drawing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/input/Cursor.h"
#include "media/tests/input/CursorTestSupport.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/selection/EffectSelection.h"
#include "render/effects/types/EffectTypes.h"
#include "render/instances/RenderInstParameterBlock.h"
#include "render/instances/Z6RenderInst.h"
#include "render/tests/device/RenderDeviceTestSupport.h"
#include "render/tests/ScopedProjectionCameras.h"
#include "render/textures/Z6Texture.h"
#include "shell/seams/InputSeam.h"
#include "shell/window/GameWindow_PlayMode.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// One textured quad as the effect was given it.
struct Quad {
    float mSize = 0.0f; // the world matrix's x scale (y is the same)
    float mX = 0.0f, mY = 0.0f;
    float mRed = 0.0f;
    // Compared by address: a match means the very same texture object, not one with equal pixels.
    Z6Texture* mpTexture = nullptr;
    // Floats are compared exactly, which works because the tests use whole numbers and fractions
    // such as 0.25 that a float holds without rounding.
    bool operator==(const Quad&) const = default;
};

// An effect that applies each instance's blocks and keeps what they set.
class QuadEffect : public Z6Effect {
public:
    QuadEffect(int type, std::vector<Quad>& quads) : Z6Effect(type, 0), mQuads(quads)
    {
        mParameters.Add(eShaderParam_sWorldMatrix);
        mParameters.Add(eShaderParam_sDiffuseMap);
    }
    int PassCount() override { return 1; }
    int GetPassCount() override { return 1; }
    bool IsValid() override { return true; }
    void BeginPass(int) override {}
    void EndPass() override {}
    void End() override {}
    void RenderInstance(const Z6RenderInst& instance, int) override
    {
        // The record is opened before the blocks are applied, because the Set calls they make
        // write to the last entry. A value that no block sets keeps its Quad default.
        mQuads.emplace_back();
        for (RenderInstParameterBlock* block : instance.mpParams)
            if (block)
                block->Apply(*this, mParameters, nullptr);
    }
    bool SetMatrix(int id, const float* m16) override
    {
        if (id == eShaderParam_sWorldMatrix) {
            // Element 0 is the x scale as long as the quad is not rotated; elements 12 and 13 are
            // the translation.
            mQuads.back().mSize = m16[0];
            mQuads.back().mX = m16[12];
            mQuads.back().mY = m16[13];
        }
        return true;
    }
    bool SetVector(int id, const float* xyzw) override
    {
        // Red alone is enough to tell the cursors apart, since Place sets the other channels to 1
        // throughout.
        if (id == eShaderParam_sMaterialDiffuseColor)
            mQuads.back().mRed = xyzw[0];
        return true;
    }
    bool SetTexture(int id, Z6Texture* texture) override
    {
        if (id == eShaderParam_sDiffuseMap)
            mQuads.back().mpTexture = texture;
        return true;
    }

private:
    // Refers to the manager's list, so the quads stay readable whatever becomes of the effect.
    std::vector<Quad>& mQuads;
    Z6EffectParameters mParameters;
};

// Makes the recording effect when asked for one, passing on the type stored in the binary and the
// list that the manager shares with it.
class QuadVariant : public Z6EffectBinaryData {
public:
    explicit QuadVariant(std::vector<Quad>& quads) : mQuads(quads) {}
    Z6Effect* CreateEffect(Z6EffectBinary& binary) override { return new QuadEffect(binary.mEffectType, mQuads); }

private:
    std::vector<Quad>& mQuads;
};

// The text effect, which draws screen quads, as a QuadEffect; no other effect.
class QuadEffectManager : public Z6EffectManagerImpl {
public:
    QuadEffectManager()
    {
        mBinary.mEffectType = eEffect_Text;
        mBinary.AddVariant(new QuadVariant(mQuads));
    }
    void LoadEffect(Handle<Z6EffectBinary>& out, int effectType, uint32_t, int) override
    {
        // The handle points at a member record, so no file or cache lookup takes part, and it is
        // good only while the manager lives.
        out = effectType == eEffect_Text ? Handle<Z6EffectBinary>(&mRecord) : Handle<Z6EffectBinary>();
    }
    bool IsEffectValid(const Handle<Z6EffectBinary>&, uint32_t) override { return true; }

    // Declared ahead of the binary, so it exists before the variant takes a reference to it and is
    // destroyed after the binary.
    std::vector<Quad> mQuads;

private:
    Z6EffectBinary mBinary;
    HandleObjectInfo mRecord{String("text"), nullptr, &mBinary};
    // As the last member it is built once the list, binary and record exist, and it is destroyed
    // before them.
    ScopedSwap<Z6EffectManagerImpl> mInstall{this};
};

// Runs the cursor code against a render device with the recording manager in place. The manager is
// created before the windowed device and dropped after the base tear-down, so it is there for as
// long as the device may ask for effects.
class CursorDrawTest : public render_test::RenderDeviceTest {
protected:
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        mpManager = std::make_unique<QuadEffectManager>();
        mpPrefs->SetKeyValue<Vector2>("Window Size", Vector2(1280.0f, 720.0f), true);
        CreateWindowed();
        SelectEffectQualityLevel(0);
        Cursor::EnsurePrimaryCursor();
    }
    void TearDown() override
    {
        // The cursors hold texture handles, so they go before the base tear-down. The forced
        // aspect is static state and would otherwise carry over into the next test.
        input_test::ScopedInput::Reset();
        RenderDevice::SetForcedAspect(false, 16.0f / 9.0f);
        RenderDeviceTest::TearDown();
        mpManager.reset();
    }

    // A texture the device holds, in the cache under `name`.
    Handle<Z6Texture> SolidTexture(const char* name, const Vector3& colour)
    {
        auto* texture = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
        texture->CreateSolidColor(colour);
        return Handle<Z6Texture>(mpEngine->mObjCache.AddObject<Z6Texture>(name, texture));
    }

    // A frame's cursors: the play mode hands the shown ones to the renderer.
    static void DrawCursors()
    {
        // Starts empty on each call, so a cursor hidden since the last draw leaves no picture
        // behind.
        std::vector<CursorPicture> pictures;
        GameWindow_PlayMode::GatherCursorPictures(pictures);
        RenderDevice::RenderCursor(pictures);
    }

    static Cursor& Place(int index, int x, int y, bool shown, float size, float offsetX, float offsetY, float red,
                         const Handle<Z6Texture>& texture)
    {
        // The cursor must exist already: the primary one comes from SetUp, the others from
        // EnableMultiple.
        Cursor& cursor = *Cursor::GetCursor(index);
        cursor.SetPosition(x, y);
        cursor.SetVisible(shown);
        cursor.SetSize(size);
        cursor.SetOffset(offsetX, offsetY);
        cursor.SetColor(Color(red, 1.0f, 1.0f, 1.0f));
        cursor.SetTexture(texture);
        return cursor;
    }

    input_test::ScopedInput mInput;
    std::unique_ptr<QuadEffectManager> mpManager;
    // Screen quads need a camera for their projection.
    render_test::ScopedProjectionCameras mCameras;
};

TEST_F(CursorDrawTest, EachShownCursorIsDrawnWithItsSizeOffsetColourAndTexture)
{
    render_test::SizedWindow window(1280, 720);
    window.SetSystemCursorWanted(false);
    const Handle<Z6Texture> arrow = SolidTexture("arrow.d3dtx", Vector3(1.0f, 0.0f, 0.0f));
    const Handle<Z6Texture> hand = SolidTexture("hand.d3dtx", Vector3(0.0f, 1.0f, 0.0f));
    // Stops here if the device has no texture, so that a wrong quad further down points at the
    // drawing.
    ASSERT_NE(arrow->GetD3DTexture(), nullptr);
    Cursor::EnableMultiple(true, 3);
    Place(0, 100, 200, true, 32.0f, 2.0f, 3.0f, 0.25f, arrow);
    // The hidden cursor sits between two shown ones, with its own size and red, so a quad drawn
    // for it or a swap in order would show.
    Place(1, 600, 300, false, 64.0f, 0.0f, 0.0f, 0.75f, hand);
    Place(2, 10, 20, true, 16.0f, 0.0f, -1.0f, 0.5f, hand);

    // Cursor 0 lands at x 100 + 2 = 102 and y 720 - 200 - 32 + 3 = 491. Cursor 2 lands at x 10 and
    // y 720 - 20 - 16 - 1 = 683.
    DrawCursors();
    // y runs up from the bottom: the image hangs below the position, moved
    // by the offset.
    EXPECT_THAT(mpManager->mQuads,
                ElementsAre(Quad{32.0f, 102.0f, 720.0f - 200.0f - 32.0f + 3.0f, 0.25f, arrow.GetObject()},
                            Quad{16.0f, 10.0f, 720.0f - 20.0f - 16.0f - 1.0f, 0.5f, hand.GetObject()}));

    // Hidden, nothing of it is drawn.
    mpManager->mQuads.clear();
    Cursor::GetCursor(0)->SetVisible(false);
    Cursor::GetCursor(2)->SetVisible(false);
    DrawCursors();
    EXPECT_THAT(mpManager->mQuads, IsEmpty());
}

// Cursor 0 through the seam: device x and y, then normalized x and y.
std::vector<float> ReadPrimary()
{
    int x = 0, y = 0;
    float nx = 0.0f, ny = 0.0f;
    InputSeam::Get().CursorGetDevicePosition(0, x, y);
    InputSeam::Get().CursorGetCursorPosition(0, nx, ny);
    return {float(x), float(y), nx, ny};
}

TEST_F(CursorDrawTest, PositionsReadAsSetWithAndWithoutTheForcedLetterbox)
{
    render_test::SizedWindow window(1280, 720);
    Cursor& cursor = *Cursor::GetPrimaryCursor();
    cursor.SetPosition(320, 180);
    // 320 / 1280 and 180 / 720 are both 0.25; without a letterbox the stored and client positions
    // are the same.
    EXPECT_THAT(ReadPrimary(), ElementsAre(320.0f, 180.0f, 0.25f, 0.25f));

    // Letterboxed to 1280 x 540 from row 90: the accessors still speak
    // client pixels; the stored value carries the viewport's origin.
    RenderDevice::SetForcedAspect(true, 16.0f / 9.0f);
    RenderDevice::SetViewport(ViewportRect{1280, 540, 0, 90, 0.0f, 1.0f});
    // The stored y of 180 now reads as 180 - 90 = 90. Normalizing still divides by the full client
    // height: 90 / 720 = 0.125.
    EXPECT_THAT(ReadPrimary(), ElementsAre(320.0f, 90.0f, 0.25f, 0.125f)) << "stored without the letterbox";
    cursor.SetPosition(640, 360);
    // Client y 360 is stored as 360 + 90 = 450 and comes back as 360, half of 720.
    EXPECT_THAT(ReadPrimary(), ElementsAre(640.0f, 360.0f, 0.5f, 0.5f));
    // A client position equal to the stored value is still a move.
    cursor.SetPosition(640, 450);
    // Stored as 540. Had the new 450 been compared with the stored 450, the move would have been
    // dropped and y would still read 360.
    EXPECT_THAT(ReadPrimary(), ElementsAre(640.0f, 450.0f, 0.5f, 0.625f));

    RenderDevice::SetForcedAspect(false, 16.0f / 9.0f);
    // With the letterbox off, the stored value shows through unchanged: 450 + 90 = 540, and 540 /
    // 720 = 0.75.
    EXPECT_THAT(ReadPrimary(), ElementsAre(640.0f, 540.0f, 0.5f, 0.75f));
}

} // namespace
