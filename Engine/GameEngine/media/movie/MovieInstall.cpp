/*
 * Connects the movie player to the engine: it registers the player's type, the module row that
 * attaches a player to an agent, and a MovieSeam whose calls are passed on to the players.
 */
#include "media/movie/MovieInstall.h"

#include "animation/controllers/PlaybackController.h"
#include "core/seams/LibraryInstall.h"
#include "media/movie/MoviePlayer.h"
#include "meta/GetMetaClassDescription.h"
#include "resource/seams/MovieSeam.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModuleEntry.h"
#include "scene/nodes/Node.h"
#include "shell/clock/FrameTimer.h"
#include "shell/GameEngine.h"

namespace {

class Movies : public MovieSeam {
public:
    void UpdateAll() override { MoviePlayer::UpdateAll(GameEngine::GetFrameTimer().GetFrameTime()); }
    void PauseAll(bool pause) override { MoviePlayer::PauseAll(pause); }
    void Release() override { MoviePlayer::Release(); }
    void SetPlaybackController(Agent& agent, PlaybackController* controller) override
    {
        Node* node = agent.GetNode();
        // An agent without a node, or whose node has no player, is passed over; otherwise the
        // player shares ownership of the controller.
        if (MoviePlayer* player = node ? node->GetObjData<MoviePlayer>(Symbol(), true) : nullptr)
            player->SetPlaybackController(Ptr<PlaybackController>(controller));
    }
};

const AgentModuleEntry kModules[] = {
    {AgentModules::eAttachMoviePlayer, AgentModules::eSchemaMoviePlayer, &MoviePlayer::AttachToAgent,
     &MoviePlayer::CreateModuleProps},
};

} // namespace

void RegisterMovieTypes()
{
    GetMetaClassDescription<MoviePlayer>();
}

void InstallMovies(LibraryInstall& install)
{
    // Static, so the seam object is still there after this function returns.
    static Movies sMovies;
    install.Seam(sMovies);
    AgentModules::Register(install, kModules);
}
