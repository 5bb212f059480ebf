#pragma once

#include <memory>

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "Platform/video/MovieDecoder.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "render/effects/params/MovieTextureSource.h"
#include "render/textures/Z6Texture.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class Agent;
class MetaClassDescription;
class MovieEngineFile;
class PlaybackController;
class RenderObject_Mesh;

// An agent's movie ("module_movieplayer.prop"): the movie named by "Movie
// name" plays into plane textures while "Movie playing" is true, and the mesh
// texture named by "Movie texture name" shows it with the movie effect. A
// movie opens on the first update that finds it both named and playing,
// stops on its last frame unless it loops (setting "Movie playing" false, so
// the last frame stays shown), and is closed when its name changes or the
// cache reclaims memory while it sits at its start or end. Every player is in
// one list in creation order. Object data of the agent's root node under the
// empty name. Main thread only.
class MoviePlayer : public KeyCallbackTarget, public MovieTextureSource {
public:
    // Plane order of the frame-buffer sets: the decoder's.
    enum Plane {
        eY = MoviePlanes::eY,
        eCr = MoviePlanes::eCr,
        eCb = MoviePlanes::eCb,
        eA = MoviePlanes::eA,
        ePlaneCount = MoviePlanes::ePlaneCount
    };
    static constexpr int kSetCount = 2;
    static constexpr int kIdCount = 4096;

    static const Symbol kMovieName;
    static const Symbol kMovieTextureName;
    static const Symbol kMovieLooping;
    static const Symbol kMoviePlaying;
    static const Symbol kMovieVolumeScale;

    MoviePlayer();
    ~MoviePlayer() override;
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_movieplayer.prop" with the five keys and their defaults.
    static void CreateModuleProps();
    // Follows the five keys and takes their current values.
    void SetAgent(const Ptr<Agent>& agent);

    // ---- the keys ----
    // Through the file system's completion; a name it cannot find prints a
    // line and clears the player as an empty name does. The same file again
    // changes nothing.
    void SetMovieName(const String& name);
    // Shows the movie on the texture instance of that name in the agent's
    // mesh; only a different name binds again.
    void SetTextureName(const String& name);
    void SetLooping(bool looping) { mbLooping = looping; }
    void SetPlaying(bool playing);
    void SetVolumeScale(float scale) { mVolumeScale = scale; }
    // The root controller of the chore that binds the movie keys; held, not
    // consulted, and let go of once it completes.
    void SetPlaybackController(const Ptr<PlaybackController>& controller);
    PlaybackController* GetPlaybackController() const { return mpController.get(); }

    // ---- every player ----
    // Once a frame, with the frame's delta in seconds: the movies' clocks
    // move by it (by exactly 1/30 s in a fixed-step run).
    static void UpdateAll(float delta);
    // Pausing, or resuming only the movies that play.
    static void PauseAll(bool pause);
    // The cache reclaims memory: movies paused at their start or end close
    // and open again when they play again.
    static void Release();
    static MoviePlayer* FindById(int id);
    static int GetPlayerCount();

    // ---- one player ----
    void Update(float delta);
    void Close();
    bool IsOpen() const { return mDecoder.IsOpen(); }
    bool HasFrame() const override { return IsOpen() && mbHasFrame; }
    bool IsPlaying() const { return mbPlaying && IsOpen(); }
    // The planes of the set decoded last; null before a movie opens.
    Z6Texture* GetYTexture() { return Texture(eY); }
    Z6Texture* GetCrTexture() { return Texture(eCr); }
    Z6Texture* GetCbTexture() { return Texture(eCb); }
    Z6Texture* GetATexture() { return Texture(eA); }
    // The movie effect's order: Y, then the blue and the red difference.
    Z6Texture* GetPlaneTexture(int plane) override;

    // The movie's volume: the sound-effects volume (rounded to a float) times
    // the scale times 32768, truncated and clamped to 0 .. 65536.
    static int ComputeVolume(float soundEffects, float scale);

    int GetId() const { return mId; }
    const String& GetMoviePath() const { return mMoviePath; }
    const String& GetTextureName() const { return mTextureName; }
    bool IsLooping() const { return mbLooping; }
    bool GetPlaying() const { return mbPlaying; }
    bool NeedsOpen() const { return mbNeedsOpen; }
    float GetVolumeScale() const { return mVolumeScale; }
    const MovieDecoder& GetDecoder() const { return mDecoder; }

    static const char* GetMetaTypeName() { return "MoviePlayer"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    Ptr<Agent> mpAgent;

private:
    bool Open();
    void CreateTextures();
    void DecodeFrame();
    // "Movie playing" written back to the agent's set, and taken at once.
    void StopPlaying();
    void ReleaseCompletedController();
    RenderObject_Mesh* GetMesh() const;
    void UnbindTexture();
    Z6Texture* Texture(int plane);

    int mId = 0;
    String mMoviePath;
    String mTextureName;
    MovieDecoder mDecoder;
    std::unique_ptr<MovieEngineFile> mpFile;
    Z6Texture mTextures[kSetCount][ePlaneCount];
    bool mbTexturesMade = false;
    int mCurrentSet = 0;
    bool mbHasFrame = false;
    bool mbLooping = false;
    bool mbPlaying = false;
    bool mbNeedsOpen = false;
    float mVolumeScale = 2.0f;
    // The texture instance showing the movie, found again by its name so a
    // mesh that went first leaves nothing dangling.
    Symbol mBoundTexture;
    bool mbBound = false;
    Ptr<PlaybackController> mpController;
};
