#pragma once

#include "resource/seams/MovieSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the MovieSeam into the shared log (see SeamRecorder).
class RecordingMovie : public MovieSeam {
public:
    explicit RecordingMovie(SeamRecorder& log) : mLog(log) {}
    void UpdateAll() override { mLog.Note("MoviePlayer::UpdateAll"); }
    void PauseAll(bool pause) override { mLog.Note("MoviePlayer::PauseAll", pause); }
    void Release() override { mLog.Note("MoviePlayer::Release"); }

private:
    SeamRecorder& mLog;
};
