#include <gtest/gtest.h>

#include "shell/seams/DlgSeam.h"
#include "shell/testing/RecordingSeams.h"

namespace {

// Counts its calls, so a test can tell which installed object received one.
class CountingScenes : public SceneSeam {
public:
    void ProcessPendingOpens() override { ++mOpens; }
    int mOpens = 0;
};

TEST(SeamTest, TheStandInAnswersUntilAnImplementationIsInstalled)
{
    // The null returned by Install below depends on no implementation being left over from before.
    ASSERT_TRUE(SceneSeam::IsStandIn());
    SceneSeam::Get().ProcessPendingOpens();
    CountingScenes scenes;
    EXPECT_EQ(SceneSeam::Install(&scenes), nullptr);
    EXPECT_FALSE(SceneSeam::IsStandIn());
    SceneSeam::Get().ProcessPendingOpens();
    EXPECT_EQ(scenes.mOpens, 1);
    EXPECT_EQ(SceneSeam::Install(nullptr), &scenes);
    SceneSeam::Get().ProcessPendingOpens();
    EXPECT_EQ(scenes.mOpens, 1);
}

TEST(SeamTest, ScopedInstallationsNestAndRestore)
{
    CountingScenes outer;
    CountingScenes inner;
    {
        ScopedSeam<SceneSeam> a(&outer);
        {
            ScopedSeam<SceneSeam> b(&inner);
            SceneSeam::Get().ProcessPendingOpens();
        }
        SceneSeam::Get().ProcessPendingOpens();
        {
            RecordingSeams recording;
            SceneSeam::Get().ProcessPendingOpens();
            EXPECT_EQ(recording.Calls(), std::vector<std::string>{"Scene::ProcessPendingOpens"});
        }
        SceneSeam::Get().ProcessPendingOpens();
    }
    EXPECT_EQ(inner.mOpens, 1);
    // The outer object gets the call after the inner scope ends and the one after the recorder is
    // gone; the recorder keeps its own call to itself.
    EXPECT_EQ(outer.mOpens, 2);
    EXPECT_TRUE(SceneSeam::IsStandIn());
}

TEST(SeamTest, StandInsAnswerNeutrally)
{
    EXPECT_FALSE(ScriptRuntimeSeam::Get().FunctionExists("EnginePostUpdate"));
    EXPECT_TRUE(RenderSeam::Get().CreateDevice(nullptr));
    EXPECT_TRUE(SoundSeam::Get().Initialize());
    EXPECT_FALSE(DlgSeam::Get().DlgIsSystem20Enabled());
    HandleBase database;
    LocalizationSeam::Get().GetGameLanguageDatabase(database);
    EXPECT_EQ(database.GetHandleObjectInfo(), nullptr);
    float x = 5.0f, y = 5.0f;
    InputSeam::Get().CursorGetCursorPosition(0, x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST(SeamTest, RecordedCallsCarryTheirArguments)
{
    RecordingSeams recording;
    // The recorder answers FunctionExists from this set, so a script function has to be named here
    // to be found.
    recording.mScript.mFunctions.insert("OnQuit");
    AnimationSeam::Get().UpdateAll(0.25f, 1.5f);
    AnimationSeam::Get().SetFlagOnRootControllers(0x100000);
    EXPECT_TRUE(ScriptRuntimeSeam::Get().FunctionExists("OnQuit"));
    ScriptRuntimeSeam::Get().RequestLoad("_boot.lua", false);
    RenderSeam::Get().CreateDevice(nullptr);
    // Flags appear in hexadecimal, strings in quotes and null pointers as null. The list also
    // keeps the order of calls across different seams.
    EXPECT_EQ(recording.Calls(), (std::vector<std::string>{
                                     "PlaybackController::UpdateAll(0.25, 1.5)",
                                     "PlaybackController::SetFlagOnRootControllers(0x100000)",
                                     "ScriptManager::FunctionExists(\"OnQuit\")",
                                     "ScriptManager::RequestLoad(\"_boot.lua\", false)",
                                     "RenderDevice::CreateDevice(null)",
                                 }));
}

} // namespace
