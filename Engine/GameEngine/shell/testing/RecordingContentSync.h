#pragma once

#include <set>
#include <string>

#include "shell/seams/ContentSyncSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the ContentSyncSeam into the shared log (see SeamRecorder).
class RecordingContentSync : public ContentSyncSeam {
public:
    explicit RecordingContentSync(SeamRecorder& log) : mLog(log) {}
    void Initialize() override { mLog.Note("SyncFs::Initialize"); }
    void Update() override { mLog.Note("SyncFs::Manager::Update"); }
    void Clear() override { mLog.Note("SyncFs::Manager::Clear"); }
    bool Exists(const String& name) override
    {
        mLog.Note("SyncFs::Manager::Exists", name);
        return mKnownFileSystems.count(name.ToStdString()) != 0;
    }

    // The names Exists answers true for.
    std::set<std::string> mKnownFileSystems;

private:
    SeamRecorder& mLog;
};
