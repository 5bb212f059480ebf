#pragma once

#include "shell/seams/TypeRegistrationSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the TypeRegistrationSeam into the shared log (see SeamRecorder).
class RecordingTypeRegistration : public TypeRegistrationSeam {
public:
    explicit RecordingTypeRegistration(SeamRecorder& log) : mLog(log) {}
    void RegisterAllTypes() override { mLog.Note("MetaClassDescription::RegisterAll"); }

private:
    SeamRecorder& mLog;
};
