/*
 * Test fixture for movie players: it builds a scene, makes agents that carry the movie module and
 * steps the players by hand. A test first writes its movies into the temporary folder, then gets
 * its players from Screens or Screen, which initialize the scene once the agents exist. From there
 * it changes properties through Set and advances time through Frames, so nothing depends on the
 * real clock. The fixture owns the module directory that SetUp registers with the shared file
 * system, and TearDown has to unregister it before deleting it.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "media/movie/MoviePlayer.h"
#include "Platform/video/MovieMaker.h"
#include "scene/nodes/Node.h"
#include "scene/tests/AgentTestSupport.h"

namespace movie_player_test {

constexpr float kStep = 1.0f / 30.0f;

// Agents with the movie module in "Hall.scene", the media library installed,
// and movies made by the test in its folder.
class MoviePlayerTest : public scene_test::AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eMedia>();
        InstallMedia();
        AgentModules::CreateAllModuleProps();
        mpModules = new DirectoryPosix;
        mpModules->Init(EnginePath(mDir.path() + "/Properties/Modules"), false, 0);
        mFileSys.AddDirectory(mpModules, false);
        AgentModules::InitializeModuleKeys();
        mScene = &NewScene("Hall.scene");
        // Drops the console lines that set-up printed, so a test sees just its own.
        mCapture.Clear();
    }
    void TearDown() override
    {
        AgentTest::TearDown();
        UninstallMedia();
        // The file system holds a raw pointer to this directory, so it is taken out before the
        // delete.
        mFileSys.RemoveDirectory(mpModules);
        delete mpModules;
    }

    void WriteMovie(const std::string& name, int frames, const char* encoder = "ffv1")
    {
        MovieMaker::Options options;
        options.mpVideoEncoder = encoder;
        options.mWidth = 16;
        options.mHeight = 12;
        options.mFrames = frames;
        std::string error;
        ASSERT_TRUE(MovieMaker::MakeFile(options, mDir.path() + "/" + name, error)) << error;
    }

    // Agents with the movie module, set up together.
    std::vector<MoviePlayer*> Screens(const std::vector<std::string>& names)
    {
        std::vector<Ptr<Agent>> agents;
        for (const std::string& name : names)
            agents.push_back(
                MakeAgent(*mScene, name, &NewSceneSet(name, {AgentModules::GetHandle(AgentModules::eMoviePlayer)})));
        // One initialize covers the whole batch, so screens that belong together should be named
        // in one call.
        mScene->Initialize();
        std::vector<MoviePlayer*> players;
        for (const Ptr<Agent>& agent : agents) {
            players.push_back(agent->GetNode()->GetObjData<MoviePlayer>(Symbol(), false));
            EXPECT_NE(players.back(), nullptr);
        }
        return players;
    }
    MoviePlayer& Screen(const std::string& name) { return *Screens({name}).front(); }

    template <class T>
    static void Set(MoviePlayer& player, const Symbol& key, const T& value)
    {
        player.mpAgent->GetAgentProps()->SetKeyValue(key, value, true);
        // Runs the pending property callbacks now, so the player has seen the new value when Set
        // returns.
        PropertySet::UpdateAllPendingCallbacks();
    }
    static bool PlayingKey(MoviePlayer& player)
    {
        // Starts as true, so a false result can only have been written by the key lookup.
        bool playing = true;
        player.mpAgent->GetAgentProps()->GetKeyValue(MoviePlayer::kMoviePlaying, playing, 1);
        return playing;
    }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            MoviePlayer::UpdateAll(kStep);
    }
    std::string Path(const std::string& name) const { return std::string(FolderFile(name).c_str()); }

    DirectoryPosix* mpModules = nullptr;
    Scene* mScene = nullptr;
};

} // namespace movie_player_test
