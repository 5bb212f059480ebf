#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "acting/maps/ActorAgentMapper.h"
#include "acting/palettes/ActingPaletteGroup.h"
#include "acting/tests/idles/MoodIdleTestSupport.h"
#include "animation/chores/AnimOrChore.h"
#include "animation/chores/AnimOrChoreValueRules.h"
#include "animation/chores/Chore.h"
#include "animation/chores/ChoreAgent.h"
#include "animation/chores/ChoreResource.h"
#include "animation/playback/ChoreAgentInst.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "core/seams/Seam.h"
#include "dlg/manager/DlgManager.h"
#include "dlg/manager/DlgSystemSwitch.h"
#include "localization/subtitles/Subtitle.h"
#include "localization/tests/database/LanguageTestSupport.h"
#include "localization/tests/subtitles/SubtitleTestSupport.h"
#include "meta/MetaOperations.h"
#include "procedural/lipsync2/LipSync2.h"

namespace localization_test {
namespace {

const char* const kSpeakFixture = VELMORA_SOURCE_DIR "/Engine/GameEngine/localization/tests/data/Speak.chore";

// The ids of the subtitles shown, in order.
class ShownRecorder : public FunctionBase {
public:
    explicit ShownRecorder(std::vector<int>& shown) : mShown(shown) {}
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription*) override { mShown.push_back(*static_cast<int*>(value)); }

private:
    std::vector<int>& mShown;
};

// A node-graph line bound on the agent Bob by a chore agent whose resource
// "Bob" carries the control curves a test adds; the line resource has one
// block starting at 2.5 s. Animations of no values stand in for the mouths.
class VoiceLineAgentTest : public mood_idle_test::MoodIdleTest {
protected:
    void SetUp() override
    {
        MoodIdleTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eLocalization>();
        for (const char* name : {"own.anm", "agent_mumble.anm", "early.anm", "late.anm", "happy_mouth.anm", "base.anm"})
            AddAnimation(name, 1.0f);
        mpDB = std::make_unique<LanguageDB>();
        mpLine = &AddLine(*mpDB, 70, "Node words.");
        mpChore = std::make_unique<Chore>();
        mpChore->mName = "talk.chore";
        mpChoreAgent = mpChore->GetAgent(mpChore->AddAgent("Bob"));
        mpChoreAgent->AddResourceIndex(mpChore->CreateResource("Bob", 0));
        mLineResource.mBlocks.Add(ChoreResource::Block{2.5f, 4.0f});
        mInst.mpChoreAgent = mpChoreAgent;
        mInst.mpAgent = Agent::FindAgent(Symbol("Bob"));
    }
    void TearDown() override
    {
        Subtitle::ClearCallbacks();
        mControllers.clear();
        PlaybackController::EndAll();
        Subtitle::ResetSequences();
        mInst.mpChoreAgent = nullptr;
        mInst.mpAgent = nullptr;
        mpChoreAgent = nullptr;
        mpChore.reset();
        mpDB.reset();
        MoodIdleTest::TearDown();
    }

    Animation& ControlAnimation() { return mpChoreAgent->GetFirstResourceNamed()->GetControlAnimation(); }

    // The chore agent's curve of mumble mouths: `early` from 0 s, `late` from 2 s.
    void AddMumbleCurve()
    {
        auto* curve = new KeyframedValue<AnimOrChore>();
        curve->mName = Symbol("Mumble Mouth Animation");
        for (auto [time, name] : {std::pair{0.0f, "early.anm"}, std::pair{2.0f, "late.anm"}}) {
            KeyframedValue<AnimOrChore>::Sample key;
            key.mTime = time;
            key.mValue.SetName(String(name));
            curve->mSamples.Add(key);
        }
        curve->UpdateRecipTimes();
        ControlAnimation().mValues.Add(Ptr<AnimationValueInterfaceBase>(curve));
    }

    // Binds the line on a new controller; what was bound, by the names of the
    // animations locked on it.
    Ptr<PlaybackController> Bind(uint32_t flags = 0)
    {
        Ptr<PlaybackController> controller(PlaybackController::Create());
        controller->SetLength(4.0f);
        mControllers.push_back(controller);
        mLineResource.mFlags.mFlags = flags;
        mInst.mpCurrentResource = &mLineResource;
        mInst.mpCurrentController = controller;
        EXPECT_EQ(PerformMetaOperation(mpLine, GetMetaClassDescription<LanguageRes>(), nullptr, eMetaOpPlayOnAgent,
                                       nullptr, &mInst),
                  eMetaOp_Succeed);
        mInst.mpCurrentResource = nullptr;
        mInst.mpCurrentController = nullptr;
        return controller;
    }
    static std::vector<std::string> Bound(const PlaybackController& controller)
    {
        std::vector<std::string> names;
        for (const char* name :
             {"own.anm", "agent_mumble.anm", "early.anm", "late.anm", "happy_mouth.anm", "base.anm", "70.anm"}) {
            const Handle<Animation> animation{String(name)};
            if (std::find(controller.mLockedResources.begin(), controller.mLockedResources.end(),
                          animation.GetHandleObjectInfo()) != controller.mLockedResources.end())
                names.push_back(name);
        }
        return names;
    }
    void SetAgentKey(const char* key, const char* name)
    {
        AnimOrChore value;
        value.SetName(String(name));
        PropsOf("Bob").SetKeyValue<AnimOrChore>(Symbol(key), value, true);
    }

    std::unique_ptr<LanguageDB> mpDB;
    LanguageRes* mpLine = nullptr;
    std::unique_ptr<Chore> mpChore;
    Ptr<ChoreAgent> mpChoreAgent;
    ChoreResource mLineResource;
    ChoreAgentInst mInst;
    std::vector<Ptr<PlaybackController>> mControllers;
};

using Names = std::vector<std::string>;

TEST_F(VoiceLineAgentTest, ALineWithItsOwnAnimationSpeaksWithItAndThePhonemeBase)
{
    mpLine->mhAnimation = Handle<Animation>(String("own.anm"));
    SetAgentKey("Phoneme Base Animation", "base.anm");
    SetAgentKey("Mumble Mouth Animation", "agent_mumble.anm");
    EXPECT_EQ(Bound(*Bind()), (Names{"own.anm", "base.anm"}));
    // A voice-only resource binds no animation at all.
    EXPECT_EQ(Bound(*Bind(0x400)), Names{});
}

TEST_F(VoiceLineAgentTest, WithoutItsOwnAnimationTheAgentsMumbleSpeaks)
{
    SetAgentKey("Mumble Mouth Animation", "agent_mumble.anm");
    EXPECT_EQ(Bound(*Bind()), Names{"agent_mumble.anm"});
    // A silent line still moves its mouth.
    mpLine->mFlags.mFlags |= LanguageRes::eIsSilent;
    EXPECT_EQ(Bound(*Bind()), Names{"agent_mumble.anm"});
}

// The chore agent's own curve wins over the agent's key: the key in force
// when the line starts.
TEST_F(VoiceLineAgentTest, TheChoreAgentsMumbleCurveGivesTheKeyInForceAtTheLinesStart)
{
    SetAgentKey("Mumble Mouth Animation", "agent_mumble.anm");
    AddMumbleCurve();
    EXPECT_EQ(Bound(*Bind()), Names{"late.anm"});
    mLineResource.mBlocks[0].mStartTime = 1.0f;
    EXPECT_EQ(Bound(*Bind()), Names{"early.anm"});
    // Before the first key, the first key.
    ControlAnimation().ClearValues();
    AddMumbleCurve();
    static_cast<KeyframedValue<AnimOrChore>*>(ControlAnimation().mValues[0].get())->mSamples[0].mTime = 1.5f;
    EXPECT_EQ(Bound(*Bind()), Names{"early.anm"});
}

// A line resource of two blocks has no start: the build ends after the
// subtitle, binding nothing.
TEST_F(VoiceLineAgentTest, ALineOfTwoBlocksEndsAfterItsSubtitle)
{
    AddMumbleCurve();
    mLineResource.mBlocks.Add(ChoreResource::Block{5.0f, 6.0f});
    const Ptr<PlaybackController> controller = Bind();
    EXPECT_EQ(Bound(*controller), Names{});
    EXPECT_EQ(Subtitle::GetCount(), 1);
}

// "Style Idle" on the chore agent picks the palette class whose default
// group's mumble mouth speaks, over the agent's key.
TEST_F(VoiceLineAgentTest, TheStyleGuidesPaletteGivesTheMumble)
{
    SetAgentKey("Mumble Mouth Animation", "agent_mumble.anm");
    mpHappy->GetDefaultPaletteGroup()->mMumbleMouth.SetName(String("happy_mouth.anm"));
    ASSERT_TRUE(
        MetaStream::WriteObjectFile(FolderFile("keeper.style"), &mGuide, GetMetaClassDescription<StyleGuide>()));
    mpPrefs->SetKeyValue<String>(Symbol(ActorAgentMapper::kPreferenceKey), String("actors.aam"), true);
    auto* actors = static_cast<ActorAgentMapper*>(GetMetaClassDescription<ActorAgentMapper>()->New());
    actors->mActorAgentMap.SetKeyValue<String>(Symbol("keeper"), String("Bob"), true);
    Cache().AddObject<ActorAgentMapper>("actors.aam", actors);
    mpChoreAgent->mAABinding.mActorName = Symbol("keeper");

    auto* idle = new KeyframedValue<String>();
    idle->mName = Symbol("Style Idle");
    KeyframedValue<String>::Sample key;
    key.mTime = 0.0f;
    key.mValue = "happy";
    idle->mSamples.Add(key);
    idle->UpdateRecipTimes();
    ControlAnimation().mValues.Add(Ptr<AnimationValueInterfaceBase>(idle));
    EXPECT_EQ(Bound(*Bind()), Names{"happy_mouth.anm"});

    // A class without a mumble mouth leaves the agent's.
    idle->mSamples[0].mValue = "Calm";
    EXPECT_EQ(Bound(*Bind()), Names{"agent_mumble.anm"});
    // Without a style guide the build ends.
    mpChoreAgent->mAABinding.mActorName = Symbol("nobody");
    EXPECT_EQ(Bound(*Bind()), Names{});
}

// With LipSync 2.0 on, the line's animation goes to the agent's lip sync
// and nothing is bound; off, the line's animation and the phoneme base are.
TEST_F(VoiceLineAgentTest, LipSync2TakesTheLinesAnimation)
{
    const Ptr<Agent> bob = Agent::FindAgent(Symbol("Bob"));
    auto* lips = static_cast<LipSync2*>(GetMetaClassDescription<LipSync2>()->New());
    lips->SetAgent(bob);
    ASSERT_TRUE(bob->GetNode()->AddObjData<LipSync2>(Symbol(), lips));
    mpLine->mhAnimation = Handle<Animation>(String("own.anm"));
    SetAgentKey("Phoneme Base Animation", "base.anm");
    struct SwitchedOffAfter {
        ~SwitchedOffAfter() { LipSync2::SetEnabled(false); }
    } switchedOff;
    LipSync2::SetEnabled(true);
    const Ptr<PlaybackController> handed = Bind();
    EXPECT_EQ(Bound(*handed), Names{});
    ASSERT_EQ(lips->GetAnimationData().size(), 1u);
    const LipSync2::PhonemeAnimationData& line = lips->GetAnimationData().begin()->second;
    EXPECT_EQ(lips->GetAnimationData().begin()->first, handed.get());
    EXPECT_EQ(line.mpAgent.get(), bob.get());
    EXPECT_EQ(line.mhLipSyncAnimation.GetObject(), Handle<Animation>(String("own.anm")).GetObject());
    EXPECT_EQ(line.mpVoiceController.get(), handed.get());
    LipSync2::SetEnabled(false);
    EXPECT_EQ(Bound(*Bind()), (Names{"own.anm", "base.anm"}));
    EXPECT_EQ(lips->GetAnimationData().size(), 1u);
}

// Acceptance on the chore the chore tool made ("speak.chore.txt"): Bob
// speaks line 70 of a node-graph database when the chore plays.
TEST_F(VoiceLineAgentTest, AToolMadeChoreSpeaksItsLine)
{
    FakeVoices voices;
    ScopedSwap<SoundResources> installVoices(&voices);
    FakeDialogInstances dialogs;
    ScopedSwap<DialogRunLinks> installDialogs(&dialogs);
    CountVoicesPlayed();
    const std::string fixture = velmora_test::TempDir::ReadFile(kSpeakFixture);
    ASSERT_FALSE(fixture.empty());
    mDir.WriteFile("Speak.chore", fixture);
    mpDirectory->Rescan();
    FakeVoiceSound voice;
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("70.wav"), &voice, GetMetaClassDescription<FakeVoiceSound>()));
    voices.mLengths["70.wav"] = 2.0f;
    AddAnimation("70.anm", 2.0f);
    std::vector<int> shown;
    Subtitle::GetCreateCallbacks().Add(new ShownRecorder(shown));
    Chore* chore = Handle<Chore>(String("Speak.chore")).GetObject();
    ASSERT_NE(chore, nullptr) << mCapture.Text();

    // Played while the node-graph run time publishes no instance.
    VoicesPlayed() = 0;
    const Ptr<PlaybackController> plain(PlaybackController::Create());
    ASSERT_NE(chore->CreatePlayback(50, nullptr, plain, false), nullptr);
    ASSERT_EQ(Subtitle::GetCount(), 1);
    Subtitle* subtitle = Subtitle::GetFirst();
    const Ptr<PlaybackController> line = subtitle->GetController();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->mPriority, 10000);
    EXPECT_NE(line->mFlags & PlaybackController::eVoice, 0u);
    EXPECT_EQ(subtitle->mFlags, uint32_t(Subtitle::eBeginsSequence | Subtitle::eEndsSequence));
    EXPECT_EQ(subtitle->mSequenceName, "Speak.chore");
    EXPECT_EQ(dialogs.GetControllerDialogInstanceId(*line), -1);
    EXPECT_EQ(Bound(*line), Names{"70.anm"});
    EXPECT_EQ(VoicesPlayed(), 1);
    plain->Play();
    EXPECT_TRUE(shown.empty());
    Frame();
    EXPECT_EQ(shown, std::vector<int>{subtitle->GetID()});
    plain->Complete();

    // While the run time publishes an instance, the line's controller
    // records it; a voice-only resource binds only the voice.
    chore->GetResource(0)->mFlags.mFlags |= 0x400;
    DlgEnable20System(true);
    DlgManager::Initialize();
    ASSERT_NE(DlgManager::Get(), nullptr);
    DlgManager::Get()->mSpeakingContextID = 9;
    VoicesPlayed() = 0;
    const Ptr<PlaybackController> published(PlaybackController::Create());
    ASSERT_NE(chore->CreatePlayback(50, nullptr, published, false), nullptr);
    DlgManager::Get()->mSpeakingContextID = -1;
    DlgManager::Shutdown();
    DlgForgetSystem20Enabled();
    Subtitle* second = nullptr;
    for (Subtitle* each = Subtitle::GetFirst(); each; each = Subtitle::GetNext(each))
        if (each != subtitle)
            second = each;
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->GetController());
    EXPECT_EQ(dialogs.GetControllerDialogInstanceId(*second->GetController()), 9);
    EXPECT_EQ(second->GetDlgInstanceID(), 9);
    EXPECT_EQ(Bound(*second->GetController()), Names{});
    EXPECT_EQ(VoicesPlayed(), 1);
    published->Complete();
}

} // namespace
} // namespace localization_test
