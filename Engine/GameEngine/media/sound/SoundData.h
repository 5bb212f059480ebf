#pragma once

#include <cstddef>
#include <cstdint>

#include "core/list/LinkedList.h"
#include "core/list/ListNode.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "Platform/audio/AudioTypes.h"
#include "resource/Ptr.h"

class HandleObjectInfo;
class Sound;
class SoundData;

// What opens a sound file for the sound library; one kind per family of
// file names. An implementation lives inside its SoundData's storage and
// stands in the open list (least recently played first) while it holds a
// library sound.
class SoundDataImpl : public ListNode<SoundDataImpl, 0> {
public:
    explicit SoundDataImpl(SoundData* owner) : mpOwner(owner) {}
    virtual ~SoundDataImpl();
    SoundDataImpl(const SoundDataImpl&) = delete;
    SoundDataImpl& operator=(const SoundDataImpl&) = delete;

    // Opens `name` (the owner's flags say sample or stream); leaves the
    // implementation without a sound when the file cannot be opened.
    virtual void Open(const String& name, uint32_t flags) = 0;
    // Seconds; 0 without a ready sound.
    virtual float GetLength();

    // The sound once its open is done; 0 while it still opens or without
    // one. An open that failed in the background is given up here, with its
    // line, so that the next open tries again.
    AudioSoundHandle WaitUntilReady();
    // A stream whose open runs on the library's loader thread: yields until
    // that open is done. Any other sound: returns at once.
    void WaitForStreamOpen();
    // Keeps the sound and joins the open list; a 0 sound is not kept.
    void SetSound(AudioSoundHandle sound);
    // Gives the library sound back and leaves the open list.
    void ReleaseSound();
    AudioSoundHandle GetSound() const { return mSound; }
    SoundData* GetOwner() const { return mpOwner; }
    bool IsStream() const { return mbStream; }

protected:
    // Keeps the sound, or says once, as `where`, why there is none.
    void FinishOpen(const char* where, const String& name, AudioSoundHandle sound, const char* error);

    SoundData* mpOwner;
    bool mbStream = false;
    AudioSoundHandle mSound = 0;
};

// The cached resource of one sound file. Loading only finds the file; the
// file is opened for the sound library when a sound needs it (queued, one
// open started a frame), and closed again when the library's memory runs
// over its budget and the data plays nowhere (least recently played first).
// Main thread only, but for the open list, which the purge and the opens
// share under a lock.
class SoundData : public ListNode<SoundData, 0> {
public:
    enum : uint32_t {
        eSample = 0x1,
        eForceStream = 0x2,
        eKeepOpen = 0x4,
        ePending = 0x8,
        eLooping = 0x10,
        eLengthCached = 0x20,
    };
    // Room for the largest implementation.
    static constexpr size_t kImplStorage = 256;

    SoundData() = default;
    ~SoundData();
    SoundData(const SoundData&) = delete;
    SoundData& operator=(const SoundData&) = delete;

    void Open();
    // Unless kept open: leaves the queue and destroys the implementation.
    void Close();
    // Seconds, cached once known. A frame passes false: a stream still
    // opening then reads 0 this frame instead of waiting for its loader.
    float GetLength(bool waitForOpen = true);
    // Opens, then the library sound once ready (0 while it opens or when it
    // failed). A frame passes false, as for GetLength.
    AudioSoundHandle GetSound(bool waitForOpen = true);
    void SetLooping(bool looping);
    // Unchanged when there is no library sound.
    void GetOpenState(AudioOpenState* state) const;
    void QueueOpen();
    bool HasImpl() const { return mpImpl != nullptr; }
    SoundDataImpl* GetImpl() const { return mpImpl; }

    void AddPlayer(Sound* sound);
    // A voice's data close when their last player stops.
    void RemovePlayer(Sound* sound, bool voice);
    // Streams give their library sound back when nothing plays them.
    void ReleaseIfIdle();

    HandleObjectInfo* GetHandleObjectInfo() const { return mpHandleObjectInfo.get(); }

    // The file a requested name means: the name itself, else the same base
    // name as "vox", "aud", "wav" or "mid"; empty when none exists.
    static String FindSoundFile(const String& name);
    // Starts at most one queued open a frame, in queue order. An open that
    // fails leaves the queue with its line, and data whose last open failed
    // leave it unread: the next start that asks for them tries again.
    static void ProcessPendingOpens();
    // Closes idle data, least recently played first, while the library holds
    // more than its budget (all idle data when forced). Answers the bytes freed.
    static int PurgeIdle(bool force);
    // Every library sound given back, before the library closes.
    static void ReleaseAllSounds();
    static int GetPendingCount();
    // The open list, least recently played first.
    static SoundDataImpl* GetFirstOpen();
    static SoundDataImpl* GetNextOpen(SoundDataImpl* impl);

    static const char* GetMetaTypeName() { return "SoundData"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName;
    int32_t mPlayerCount = 0;
    uint32_t mFlags = 0;
    int32_t mCurrentPlayId = -1;
    bool mbHasToolProps = false;
    float mCachedLength = 0.0f;
    Ptr<HandleObjectInfo> mpHandleObjectInfo;
    // The last open failed and said so: the retries stay quiet until an
    // open succeeds.
    bool mbFailureShown = false;
    // Opens started (each reads the file); for tests.
    uint32_t mOpenCount = 0;

private:
    void DestroyImpl();

    SoundDataImpl* mpImpl = nullptr;
    alignas(std::max_align_t) unsigned char mImplStorage[kImplStorage];
};
