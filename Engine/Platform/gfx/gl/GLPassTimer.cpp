/*
 * Measures how long the named sections of a frame take, on the GPU and on the caller's clock. Mark
 * ends the running section and starts the next, because GL allows one active GL_TIME_ELAPSED query
 * at a time. Ended queries queue in mPending until Read adds their results to mSections and puts
 * their names in mFreeQueries for reuse. mSections and mSeen grow together and share one index.
 * The calls that reach GL need the device's context current.
 */
#include "Platform/gfx/gl/GLPassTimer.h"

#include <chrono>
#include <cstring>
#include <epoxy/gl.h>

namespace {

// Sixty seconds in nanoseconds; Read leaves out a result this long or longer.
constexpr GLuint64 kLongestSection = 60ull * 1000 * 1000 * 1000;

uint64_t Now()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

GLPassTimer::~GLPassTimer()
{
    // The device deletes its timer with its context current.
    for (const Pending& pending : mPending)
        glDeleteQueries(1, &pending.mQuery);
    if (!mFreeQueries.empty())
        glDeleteQueries(GLsizei(mFreeQueries.size()), mFreeQueries.data());
}

uint32_t GLPassTimer::FindSection(const char* name, int detail)
{
    // The pointer test spares the string compare when a caller passes the same literal again. The
    // name is stored without a copy, so it must outlive the timer.
    for (uint32_t i = 0; i < mSections.size(); ++i)
        if (mSections[i].mDetail == detail &&
            (mSections[i].mpName == name || std::strcmp(mSections[i].mpName, name) == 0))
            return i;
    GLPassSection section;
    section.mpName = name;
    section.mDetail = detail;
    mSections.push_back(section);
    // UINT64_MAX matches no frame number, so Mark counts the new section's first frame.
    mSeen.push_back({mFrame, UINT64_MAX});
    return uint32_t(mSections.size() - 1);
}

void GLPassTimer::Stop()
{
    if (mRunning < 0)
        return;
    glEndQuery(GL_TIME_ELAPSED);
    mSections[size_t(mRunning)].mCallerNanoseconds += Now() - mStarted;
    mRunning = -1;
}

void GLPassTimer::Mark(const char* name, int detail)
{
    Stop();
    if (name == nullptr)
        return;
    const uint32_t section = FindSection(name, detail);
    uint32_t query = 0;
    if (!mFreeQueries.empty()) {
        query = mFreeQueries.back();
        mFreeQueries.pop_back();
    } else {
        glGenQueries(1, &query);
    }
    mStarted = Now();
    glBeginQuery(GL_TIME_ELAPSED, query);
    mPending.push_back({query, section});
    mRunning = section;
    // A section marked twice in one frame gets two queries whose times add up, yet counts one
    // frame.
    if (mSeen[section].mLastFrame != mFrame) {
        mSeen[section].mLastFrame = mFrame;
        ++mSections[section].mFrames;
    }
}

void GLPassTimer::NoteWork(const GfxSurfaceDesc& target, bool depth, bool clear)
{
    if (mRunning < 0)
        return;
    GLPassSection& section = mSections[size_t(mRunning)];
    if (section.mTarget.mWidth == 0) {
        section.mTarget = target;
        section.mbDepth = depth;
    }
    section.mbDepth = section.mbDepth || depth;
    // Clears and draws are counted in the first frame the section ran in.
    if (mSeen[size_t(mRunning)].mFirstFrame == mFrame)
        ++(clear ? section.mClears : section.mDraws);
}

void GLPassTimer::Read(bool wait)
{
    // Goes from the oldest query and stops at the first that is not ready: with five pending and
    // the third unfinished, two are read and erased.
    size_t done = 0;
    for (; done < mPending.size(); ++done) {
        const Pending& pending = mPending[done];
        if (!wait) {
            GLint ready = 0;
            glGetQueryObjectiv(pending.mQuery, GL_QUERY_RESULT_AVAILABLE, &ready);
            if (!ready)
                break;
        }
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(pending.mQuery, GL_QUERY_RESULT, &nanoseconds);
        // llvmpipe answers a query over which it rasterized nothing with its
        // clock's whole reading: no section of a frame takes that long.
        if (nanoseconds < kLongestSection)
            mSections[pending.mSection].mNanoseconds += nanoseconds;
        mFreeQueries.push_back(pending.mQuery);
    }
    mPending.erase(mPending.begin(), mPending.begin() + std::ptrdiff_t(done));
}

void GLPassTimer::EndFrame()
{
    Stop();
    ++mFrame;
    ++mFrames;
    Read(false);
}

void GLPassTimer::Collect()
{
    Stop();
    Read(true);
}

void GLPassTimer::ResetTimes()
{
    // Pending queries are drained first, or their old times would land in the fresh sums.
    Collect();
    for (GLPassSection& section : mSections) {
        section.mNanoseconds = 0;
        section.mCallerNanoseconds = 0;
        section.mFrames = 0;
    }
    mFrames = 0;
}
