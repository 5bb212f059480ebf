/*
 * Logs the audio calls under FmodAudio names and plays nothing. Only Initialize gives an answer,
 * taken from a field.
 */
#pragma once

#include "shell/seams/SoundSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the SoundSeam into the shared log (see SeamRecorder).
class RecordingSound : public SoundSeam {
public:
    explicit RecordingSound(SeamRecorder& log) : mLog(log) {}
    bool Initialize() override
    {
        mLog.Note("FmodAudio::Initialize");
        return mbInitializeResult;
    }
    void Update() override { mLog.Note("FmodAudio::Update"); }
    void Shutdown() override { mLog.Note("FmodAudio::Shutdown"); }
    void PauseAllSounds(bool pause) override { mLog.Note("FmodAudio::PauseAllSounds", pause); }
    void SetMasterMute(bool mute) override { mLog.Note("FmodAudio::SetMasterMute", mute); }

    // Set to false before the engine starts to make Initialize report a failure.
    bool mbInitializeResult = true;

private:
    SeamRecorder& mLog;
};
