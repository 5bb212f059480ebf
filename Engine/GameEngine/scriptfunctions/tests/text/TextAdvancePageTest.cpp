// What a page turn does to the controllers, which scripts cannot see: the
// root of the text's controller moves on (held to its length) and both
// carry their marks; without a controller nothing is touched.

#include <string>

#include "animation/controllers/PlaybackController.h"
#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "render/device/ScopedTestDevice.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "scriptfunctions/tests/SceneFunctionTestSupport.h"

using scenefn_test::Names;
using scenefn_test::SceneFunctionTest;

namespace {

// "Board" has a text object of four lines, two a page: the pages start at
// characters 0 and 4 of 7.
class TextAdvancePageTest : public SceneFunctionTest {
protected:
    void SetUp() override
    {
        SceneFunctionTest::SetUp();
        Scene& scene = NewScene("yard.scene");
        scene.AddAgent("Board", Handle<PropertySet>());
        scene.Initialize();
        Node* node = Agent::FindAgent(Symbol("Board"))->GetNode();
        auto* text = static_cast<RenderObject_Text*>(GetMetaClassDescription<RenderObject_Text>()->New());
        mpText = node->AddObjData<RenderObject_Text>(Symbol(), text);
        mpText->SetText("a\nb\nc\nd");
        mCapture.Clear();
    }

    static Names Advance() { return Noted("Note(TextAdvancePage('Board'))"); }

    ScopedTestDevice mTestDevice;
    EngineInstallWithTypes<EngineLibrary::eAnimation, EngineLibrary::eRender> mAnimationInstall;
    RenderObject_Text* mpText = nullptr;
};

TEST_F(TextAdvancePageTest, MovesTheRootToTheEndOfThePageHeldToItsLength)
{
    const Ptr<PlaybackController> root(PlaybackController::Create());
    const Ptr<PlaybackController> reveal(PlaybackController::Create());
    root->SetLength(5.0f);
    root->SetTime(1.0f);
    reveal->SetParent(root);
    reveal->SetLength(10.0f);
    mpText->SetPlaybackController(reveal.get());

    // The reveal is at 0: page 0, which ends at 4 / 7 of the text, so the
    // root would move by 10 x 4 / 7 to 6.71, past its length of 5.
    EXPECT_EQ(Advance(), Names{"true"});
    EXPECT_EQ(mpText->mCurPage, 0);
    EXPECT_FLOAT_EQ(root->GetTime(), 5.0f);
    EXPECT_EQ(root->mFlags & RenderObject_Text::kRootAdvancedFlag, RenderObject_Text::kRootAdvancedFlag);
    EXPECT_EQ(reveal->mFlags & RenderObject_Text::kTextAdvancedFlag, RenderObject_Text::kTextAdvancedFlag);
    EXPECT_EQ(reveal->mFlags & RenderObject_Text::kRootAdvancedFlag, 0u);
    mpText->SetPlaybackController(nullptr);
}

TEST_F(TextAdvancePageTest, WithoutAControllerTouchesNone)
{
    const Ptr<PlaybackController> other(PlaybackController::Create());
    other->SetLength(10.0f);
    EXPECT_EQ(Advance(), Names{"false"});
    EXPECT_FLOAT_EQ(other->GetTime(), 0.0f);
    EXPECT_EQ(other->mFlags & (RenderObject_Text::kRootAdvancedFlag | RenderObject_Text::kTextAdvancedFlag), 0u);
}

} // namespace
