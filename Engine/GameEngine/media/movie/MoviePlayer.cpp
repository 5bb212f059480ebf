/*
 * Plays an agent's movie by decoding into one of two texture sets while the other is shown.
 * Callbacks on the agent's properties set the name, texture and flags; Update, run for each player
 * by UpdateAll, then opens the file if needed, sets the volume, decodes the frame that is due and
 * advances the clock. Players enter a shared static list when constructed and leave it when
 * destroyed, and the static methods walk that list. An open movie also holds the shared
 * MovieScratch, acquired before opening and released on closing.
 */
#include "media/movie/MoviePlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "core/console/ConsoleBase.h"
#include "filesys/FileSysBase.h"
#include "media/movie/MovieEngineFile.h"
#include "media/movie/MovieScratch.h"
#include "media/sound/FmodAudio.h"
#include "meta/MetaLifecycle.h"
#include "propertyset/KeyCallbackFunctions.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"

const Symbol MoviePlayer::kMovieName("Movie name");
const Symbol MoviePlayer::kMovieTextureName("Movie texture name");
const Symbol MoviePlayer::kMovieLooping("Movie looping");
const Symbol MoviePlayer::kMoviePlaying("Movie playing");
const Symbol MoviePlayer::kMovieVolumeScale("Movie volume scale");

namespace {

// Built on first use, so the list is ready however early a player is constructed.
std::vector<MoviePlayer*>& Players()
{
    static std::vector<MoviePlayer*> sPlayers;
    return sPlayers;
}

int sNextId = 0;

} // namespace

MoviePlayer::MoviePlayer()
{
    // Ids run from 0 to 4095 and then start again at 0, so they are unique only among 4096 players
    // made in a row.
    mId = sNextId;
    sNextId = (sNextId + 1) % kIdCount;
    Players().push_back(this);
}

MoviePlayer::~MoviePlayer()
{
    // Both steps need members that are still alive here: unbinding reaches the mesh through
    // mpAgent, and the mesh must not keep a source that is gone.
    Close();
    UnbindTexture();
    // The key callbacks go with the object (KeyCallbackTarget).
    std::vector<MoviePlayer*>& players = Players();
    players.erase(std::find(players.begin(), players.end(), this));
}

void MoviePlayer::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    AgentModules::AttachModuleObject<MoviePlayer>(agent, module);
}

void MoviePlayer::SetAgent(const Ptr<Agent>& agent)
{
    mpAgent = agent;
    PropertySet* props = agent ? agent->GetAgentProps().GetObject() : nullptr;
    if (!props)
        return;
    props->AddKeyCallback(kMovieName, this, &MoviePlayer::SetMovieName);
    props->AddKeyCallback(kMovieTextureName, this, &MoviePlayer::SetTextureName);
    props->AddKeyCallback(kMovieLooping, this, &MoviePlayer::SetLooping);
    props->AddKeyCallback(kMoviePlaying, this, &MoviePlayer::SetPlaying);
    props->AddKeyCallback(kMovieVolumeScale, this, &MoviePlayer::SetVolumeScale);
    // The callbacks only report later changes, so the values already in the set are sent through
    // the same setters once.
    props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
}

void MoviePlayer::CreateModuleProps()
{
    PropertySet props;
    props.SetKeyValue(kMovieName, String(), true);
    props.SetKeyValue(kMovieTextureName, String(), true);
    props.SetKeyValue(kMovieLooping, false, true);
    props.SetKeyValue(kMoviePlaying, false, true);
    props.SetKeyValue(kMovieVolumeScale, 2.0f, true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eMoviePlayer), props);
}

void MoviePlayer::SetMovieName(const String& name)
{
    if (!name.empty()) {
        String path = name;
        if (FileSysBase::GetRoot() && FileSysBase::GetRoot()->CompleteName(path)) {
            // Completed paths are compared, so two spellings of one file do not restart it. A new
            // path only marks the player: a movie already open stays open, its picture withheld,
            // until Update replaces it.
            if (path != mMoviePath) {
                mMoviePath = path;
                mbNeedsOpen = true;
                mbHasFrame = false;
            }
            return;
        }
        ConsolePrintf(0, nullptr, "Failed to set movie \"%s\".\n", name.c_str());
    }
    // Reached by an empty name and by one that could not be completed.
    mbNeedsOpen = false;
    mbHasFrame = false;
    mMoviePath = String();
    Close();
}

RenderObject_Mesh* MoviePlayer::GetMesh() const
{
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    return node ? node->GetObjData<RenderObject_Mesh>(Symbol(), false) : nullptr;
}

void MoviePlayer::UnbindTexture()
{
    if (!mbBound)
        return;
    mbBound = false;
    RenderObject_Mesh* mesh = GetMesh();
    RenderObject_Mesh::TextureInstance* instance = mesh ? mesh->FindTextureInstanceByName(mBoundTexture) : nullptr;
    // Another player may have taken the instance since; its source must stay.
    if (instance && instance->mpExternalSource == this)
        instance->SetExternalSource(nullptr);
}

void MoviePlayer::SetTextureName(const String& name)
{
    if (name == mTextureName)
        return;
    // The old instance is let go even if the new name matches none, so the player is never bound
    // to two.
    UnbindTexture();
    const Symbol symbol(name);
    RenderObject_Mesh* mesh = GetMesh();
    if (RenderObject_Mesh::TextureInstance* instance = mesh ? mesh->FindTextureInstanceByName(symbol) : nullptr) {
        instance->SetExternalSource(this);
        mBoundTexture = symbol;
        mbBound = true;
    }
    mTextureName = name;
}

// On a closed movie only the flag changes; Update passes it to the decoder after opening.
void MoviePlayer::SetPlaying(bool playing)
{
    mbPlaying = playing;
    if (IsOpen())
        mDecoder.Pause(!playing);
}

void MoviePlayer::SetPlaybackController(const Ptr<PlaybackController>& controller)
{
    mpController = controller;
}

void MoviePlayer::ReleaseCompletedController()
{
    // A completed chore never plays again; holding its controller would keep
    // the chore's playback (and the chore it locks) alive.
    if (mpController && (mpController->mFlags & PlaybackController::eDone))
        mpController = nullptr;
}

void MoviePlayer::StopPlaying()
{
    PropertySet* props = mpAgent ? mpAgent->GetAgentProps().GetObject() : nullptr;
    if (props)
        props->SetKeyValue(kMoviePlaying, false, true);
    // The key's callback may run later; the movie stops now.
    SetPlaying(false);
}

// A volume of 0.5 at scale 2 gives 32768, and 1.0 at scale 2 gives 65536, the maximum. The negated
// test also turns NaN into 0, and the range is settled before the conversion to int, which would
// be undefined for values too large.
int MoviePlayer::ComputeVolume(float soundEffects, float scale)
{
    const double v = std::trunc(double(soundEffects) * double(scale) * 32768.0);
    if (!(v > 0.0))
        return 0;
    return v >= double(MovieDecoder::kMaxVolume) ? MovieDecoder::kMaxVolume : int(v);
}

Z6Texture* MoviePlayer::Texture(int plane)
{
    if (!mbTexturesMade || (plane == eA && !mDecoder.GetInfo().mbAlpha))
        return nullptr;
    return &mTextures[mCurrentSet][plane];
}

Z6Texture* MoviePlayer::GetPlaneTexture(int plane)
{
    static constexpr int kEffectOrder[kPlanes] = {eY, eCb, eCr};
    return plane >= 0 && plane < kPlanes ? Texture(kEffectOrder[plane]) : nullptr;
}

bool MoviePlayer::Open()
{
    // The decoder is handed this file by reference, so the file stays a member until the decoder
    // has closed.
    mpFile = std::make_unique<MovieEngineFile>();
    MovieSoundOutput sound;
    if (FmodAudio::IsRunning()) {
        sound.mpBackend = FmodAudio::GetSystem();
        // Under the master group only: the sound-effects levels are in the
        // movie's own volume already.
        sound.mGroup = FmodAudio::GetGroup(FmodAudio::eMaster);
    }
    if (mpFile->Open(mMoviePath) && mDecoder.Open(*mpFile, sound, &MovieScratch::Get()))
        return true;
    mpFile.reset();
    return false;
}

void MoviePlayer::CreateTextures()
{
    const MovieDecoder::Info& info = mDecoder.GetInfo();
    for (auto& set : mTextures) {
        for (int plane = 0; plane < ePlaneCount; ++plane) {
            if (plane == eA && !info.mbAlpha)
                continue;
            set[plane].CreateManaged(uint32_t(info.PlaneWidth(plane)), uint32_t(info.PlaneHeight(plane)), eFormatL8);
        }
    }
    mbTexturesMade = true;
    mCurrentSet = 0;
}

void MoviePlayer::Close()
{
    if (!IsOpen())
        return;
    // The decoder goes before the file it reads. The path is kept, so the movie can be opened
    // again, and the early return above keeps a second Close from releasing the scratch twice.
    mDecoder.Close();
    mpFile.reset();
    for (auto& set : mTextures)
        for (Z6Texture& texture : set)
            texture.ReleaseAll();
    mbTexturesMade = false;
    MovieScratch::Release();
}

void MoviePlayer::Update(float delta)
{
    if (mbNeedsOpen && mbPlaying) {
        // Cleared before the attempt, so a movie that fails to open is not tried again every
        // frame.
        mbNeedsOpen = false;
        Close();
        // Acquired before Open, which hands the scratch to the decoder, and after Close, which
        // releases the previous movie's hold.
        MovieScratch::Acquire();
        if (!Open()) {
            ConsolePrintf(0, nullptr, "Failed to open movie \"%s\".\n", mMoviePath.c_str());
            // Close releases the scratch only for an open movie, so a failed open must do it here.
            MovieScratch::Release();
            StopPlaying();
            return;
        }
        // New textures hold no picture until the first decode.
        mbHasFrame = false;
        CreateTextures();
        SetPlaying(mbPlaying);
    }
    ReleaseCompletedController();
    if (!IsOpen())
        return;
    // Set on every update, so a change of the sound-effects level or the scale is heard while the
    // movie plays.
    mDecoder.SetVolume(ComputeVolume(FmodAudio::GetClassVolume(FmodAudio::eSoundEffects), mVolumeScale));
    DecodeFrame();
    // After the decode: the frame due at the clock's time is shown this
    // frame, the next one when a frame's time has passed.
    mDecoder.Advance(delta);
}

void MoviePlayer::DecodeFrame()
{
    // While the decoder asks to wait, neither set is touched and the shown picture stays.
    if (mDecoder.Wait())
        return;
    // Into the set not shown, which is shown from the next frame on.
    auto& set = mTextures[mCurrentSet ^ 1];
    // Without alpha, eA itself serves as the count, which needs the colour planes to come before
    // it in the order.
    const int planes = mDecoder.GetInfo().mbAlpha ? ePlaneCount : eA;
    bool locked[ePlaneCount] = {};
    MoviePlanes target;
    for (int plane = 0; plane < planes; ++plane) {
        void* data = nullptr;
        int32_t pitch = 0;
        locked[plane] = set[plane].LockRect(0, &data, &pitch);
        if (locked[plane])
            target.mPlanes[plane] = {static_cast<uint8_t*>(data), pitch};
    }
    auto unlock = [&] {
        for (int plane = 0; plane < planes; ++plane)
            if (locked[plane])
                set[plane].UnlockRect(0);
    };
    mDecoder.DoFrame(target);
    // Late frames are decoded over each other into the same locked set, so only the last of them
    // can be shown. A read error leaves without switching sets, and the old picture stays.
    while (mDecoder.ShouldSkip()) {
        mDecoder.NextFrame();
        if (mDecoder.HasReadError()) {
            unlock();
            return;
        }
        mDecoder.DoFrame(target);
    }
    unlock();
    // Checked before NextFrame moves the decoder on. In a movie of 300 frames that does not loop,
    // frame 300 stops playback but is still shown by the switch below.
    if (mDecoder.GetCurrentFrame() == mDecoder.GetFrameCount() && !mbLooping)
        StopPlaying();
    mDecoder.NextFrame();
    if (!mDecoder.HasReadError()) {
        mbHasFrame = true;
        mCurrentSet ^= 1;
    }
}

void MoviePlayer::UpdateAll(float delta)
{
    // A player made or destroyed by an update (a key callback) is not
    // walked over: the list is copied first, into storage kept from frame to
    // frame (no allocation once grown). An update reached from inside
    // another gets a copy of its own.
    static std::vector<MoviePlayer*> sWalked;
    static bool sWalking = false;
    std::vector<MoviePlayer*> own;
    // A nested walk must not overwrite the list the outer one is iterating, so it uses its own.
    std::vector<MoviePlayer*>& players = sWalking ? own : sWalked;
    players.assign(Players().begin(), Players().end());
    const bool outer = !sWalking;
    sWalking = true;
    for (MoviePlayer* player : players)
        if (std::find(Players().begin(), Players().end(), player) != Players().end())
            player->Update(delta);
    if (outer) {
        sWalking = false;
        sWalked.clear();
    }
}

void MoviePlayer::PauseAll(bool pause)
{
    // mbPlaying is left as it is, so resuming can tell which movies were playing; a stopped one
    // stays paused.
    for (MoviePlayer* player : Players())
        if (player->IsOpen())
            player->mDecoder.Pause(pause || !player->mbPlaying);
}

void MoviePlayer::Release()
{
    for (MoviePlayer* player : Players()) {
        if (!player->IsOpen() || player->mbPlaying)
            continue;
        const int frame = player->mDecoder.GetCurrentFrame();
        // Of 300 frames, a stopped movie at frame 150 is kept, as closing would lose its place. At
        // 300 it is closed unless it loops, and at 0 it is closed either way.
        if (frame != 0 && (frame != player->mDecoder.GetFrameCount() || player->mbLooping))
            continue;
        ConsolePrintf(0, nullptr, "Releasing movie %s\n", player->mMoviePath.c_str());
        player->Close();
        // Lets the next Update that finds the player playing open the file again.
        player->mbNeedsOpen = true;
    }
}

// If ids have wrapped and two live players share one, the player made first is returned.
MoviePlayer* MoviePlayer::FindById(int id)
{
    for (MoviePlayer* player : Players())
        if (player->mId == id)
            return player;
    return nullptr;
}

int MoviePlayer::GetPlayerCount()
{
    return int(Players().size());
}

MetaClassDescription* MoviePlayer::DescribeMetaClass(MetaClassDescription* description)
{
    description->mLifecycle = &MetaLifecycle<MoviePlayer>::kTable;
    return description;
}
