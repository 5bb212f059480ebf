/*
 * Runs the dialog UI's timed text on real localization lines, from creation through playing to
 * removal. SetUp builds the chain a line needs: language database, prefix, actor map, agent and
 * animation. A test makes an exchange from line ids, has the UI create the timed text, and runs
 * one periodic update so that the first line starts. Whether the speaker's animation plays is
 * judged by the resources locked on the line's controller.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "acting/maps/ActorAgentMapper.h"
#include "animation/manager/AnimationManager.h"
#include "core/seams/Seam.h"
#include "dialog/elements/DialogExchange.h"
#include "dialog/elements/DialogLine.h"
#include "dialog/tests/run/DialogRunTestSupport.h"
#include "localization/classic/ClassicDialogLines.h"
#include "localization/classic/LanguageDatabase.h"
#include "localization/timedtext/TimedText.h"

namespace localization_test {
namespace {

// The classic dialogs over localization's lines: the game database holds
// line 1 spoken by "keeper" (Bob, through the actor map) and line 2 by the
// action actor "sfx"; Bob has an animation manager and "1.anm" exists.
class TimedTextDialogUITest : public dialog_run_test::DialogRunTest {
protected:
    void SetUp() override
    {
        DialogRunTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eLocalization>();
        // The database goes straight into the cache under its name, so setting it as the game's
        // database needs no file on disk.
        auto* db = static_cast<LanguageDatabase*>(GetMetaClassDescription<LanguageDatabase>()->New());
        for (auto [id, prefix, text] : {std::tuple{1, "keeper", "Hello there."}, std::tuple{2, "sfx", "Crash!"}}) {
            LanguageResource& line = db->mLanguageResources[id];
            line.SetID(id);
            line.mPrefix = prefix;
            line.SetText(text);
        }
        Cache().AddObject<LanguageDatabase>("game.langdb", db);
        SetGameLanguageDatabase("game.langdb");
        ASSERT_NE(GetGameLanguageDatabase().GetObject(), nullptr);

        // The preference names the actor map, which is added to the cache below under the same
        // name.
        mpPrefs->SetKeyValue<String>(Symbol(ActorAgentMapper::kPreferenceKey), String("actors.aam"), true);
        auto* actors = static_cast<ActorAgentMapper*>(GetMetaClassDescription<ActorAgentMapper>()->New());
        actors->mActorAgentMap.SetKeyValue<String>(Symbol("keeper"), String("Bob"), true);
        actors->mActionActors.insert(String("sfx"));
        Cache().AddObject<ActorAgentMapper>("actors.aam", actors);
        AddAnimation("1.anm", 1.0f);
        ASSERT_NE(AnimationManager::FindOrCreate(Agent::FindAgent(Symbol("Bob"))), nullptr);
        // Drops what the setup itself logged, so that a test sees only its own output.
        mCapture.Clear();
    }
    void TearDown() override
    {
        // Pending timed texts are cleared before the language database they take their lines from
        // is released.
        DialogUI::ClearPending();
        ReleaseGameLanguageDatabase();
        DialogRunTest::TearDown();
    }

    // Puts the exchange on a new solo item of the test's dialog resource. Its lines get a language
    // id and nothing else.
    Ptr<DialogExchange> NewExchange(std::initializer_list<int> lineIds)
    {
        Ptr<DialogItem> item;
        mpResource->AddSoloItem(&item);
        Ptr<DialogExchange> exchange = item->AddExchange();
        for (int id : lineIds)
            exchange->AddLine()->mLangResProxy.mLangID = id;
        return exchange;
    }

    // Compares handle infos, not names: the animation counts as locked if the controller's list
    // holds the same info that a handle made from the name gives.
    static bool Locked(const PlaybackController& controller, const char* name)
    {
        const Handle<Animation> animation{String(name)};
        return std::find(controller.mLockedResources.begin(), controller.mLockedResources.end(),
                         animation.GetHandleObjectInfo()) != controller.mLockedResources.end();
    }

    // Must be declared before the seam that points to it: members are destroyed in reverse order,
    // so the seam is removed while the lines still exist.
    ClassicDialogLines mLines;
    ScopedSeam<DialogLocalizationSeam> mInstallLines{&mLines};
};

// The dialog UI's timed text is localization's: it shows the exchange's
// spoken lines, plays each line's animation on its speaker, and is deleted
// by the UI once its last line has ended.
TEST_F(TimedTextDialogUITest, TheUIShowsAnExchangeThroughLocalizationsTimedText)
{
    const Ptr<DialogExchange> exchange = NewExchange({1, 2});
    DialogTimedText* made = DialogUI::Get()->CreateTimedText(7, exchange.get());
    auto* text = dynamic_cast<TimedText*>(made);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetRunId(), 7);
    EXPECT_EQ(text->GetLineCount(), 1) << "the action actor's line is left out";
    EXPECT_EQ(DialogUI::Get()->FindTimedTextByID(7), made);

    // Creating the timed text does not start it; the controller is checked for playing after this
    // update.
    Periodic::UpdateAll();
    const Ptr<PlaybackController> controller = DialogUI::GetTimedTextController(made);
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->mFlags & PlaybackController::ePlaying);
    EXPECT_TRUE(Locked(*controller, "1.anm"));
    EXPECT_FALSE(made->IsDone());

    // Ends the only line early. The UI then has two updates to notice the end and delete the timed
    // text.
    controller->Complete();
    for (int frame = 0; frame < 2; ++frame)
        Periodic::UpdateAll();
    // The UI has deleted the timed text by now, so `made` and `text` must not be used after this
    // point.
    EXPECT_TRUE(DialogUI::Get()->GetTimedTexts().IsEmpty());
}

// A line whose speaker has no agent plays no animation and still shows.
TEST_F(TimedTextDialogUITest, ASpeakerWithoutAnAgentStillShowsItsLine)
{
    // Changes the loaded line in place, after SetUp. "nobody" has no entry in the actor map,
    // unlike "keeper".
    GetGameLanguageDatabase().GetObject()->GetResource(1)->mPrefix = "nobody";
    DialogTimedText* made = DialogUI::Get()->CreateTimedText(8, NewExchange({1}).get());
    ASSERT_NE(made, nullptr);
    Periodic::UpdateAll();
    const Ptr<PlaybackController> controller = DialogUI::GetTimedTextController(made);
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->mFlags & PlaybackController::ePlaying);
    // "1.anm" exists here as well, so it is the missing speaker that keeps it from playing, not a
    // missing file.
    EXPECT_FALSE(Locked(*controller, "1.anm"));
}

} // namespace
} // namespace localization_test
