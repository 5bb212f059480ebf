#pragma once

#include <cstdint>
#include <vector>

#include "Platform/gfx/GfxPassTimer.h"
#include "Platform/gfx/GfxResourceDesc.h"

// One named section as the timer saw it: what it drew into (the first
// target it worked on) and its device time summed over the frames read.
struct GLPassSection {
    const char* mpName = nullptr;
    int mDetail = -1;
    GfxSurfaceDesc mTarget;          // the back buffer's description for the back buffer
    bool mbDepth = false;            // a depth buffer was bound while it worked
    uint32_t mClears = 0;            // per frame, as first seen
    uint32_t mDraws = 0;             // per frame, as first seen
    uint64_t mNanoseconds = 0;       // summed over the frames read
    uint64_t mCallerNanoseconds = 0; // the caller's wall time from its mark to the next, summed
    uint64_t mFrames = 0;            // frames it ran in
};

// GfxPassTimer for the OpenGL device: one GL_TIME_ELAPSED query per section,
// read back when GL says it is ready (a frame or more later, at the end of
// a frame; Collect waits for the rest). Sections keep the order in which
// they first ran. Made and owned by GLDevice::EnablePassTimer.
class GLPassTimer : public GfxPassTimer {
public:
    GLPassTimer() = default;
    ~GLPassTimer() override;
    GLPassTimer(const GLPassTimer&) = delete;
    GLPassTimer& operator=(const GLPassTimer&) = delete;

    void Mark(const char* name, int detail = -1) override;

    // ---- for the device ----
    // Work of the running section into `target` (and a depth buffer).
    void NoteWork(const GfxSurfaceDesc& target, bool depth, bool clear);
    // After present: ends the frame's last section and reads every query
    // that is ready, without waiting.
    void EndFrame();

    // ---- for the one who reads the times ----
    // Waits for every query issued so far and reads it (outside a frame).
    void Collect();
    // Forgets the times read so far and every pending query (the sections stay).
    void ResetTimes();
    const std::vector<GLPassSection>& GetSections() const { return mSections; }
    // Frames ended since the last ResetTimes.
    uint64_t GetFrames() const { return mFrames; }

private:
    struct Pending {
        uint32_t mQuery;
        uint32_t mSection;
    };
    uint32_t FindSection(const char* name, int detail);
    void Stop();
    void Read(bool wait);

    std::vector<GLPassSection> mSections;
    std::vector<Pending> mPending; // in the order they were issued
    std::vector<uint32_t> mFreeQueries;
    struct Seen {
        uint64_t mFirstFrame;
        uint64_t mLastFrame;
    };
    std::vector<Seen> mSeen; // per section
    int64_t mRunning = -1;   // section index, -1 none
    uint64_t mStarted = 0;   // the caller's clock when the running section began
    uint64_t mFrames = 0;
    uint64_t mFrame = 0; // frames ended since the timer was made
};
