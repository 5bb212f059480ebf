#pragma once

// What the command-line tools share: naming the cause of a failure in one line,
// quiet engine traces, and the fault seam their tests arm through the environment.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/codec/EngineKey.h"
#include "core/seams/ShellSeamRelay.h"
#include "Platform/os/PosixError.h"
#include "Platform/os/PosixFaults.h"

namespace tool_support {

// Engine traces (the platform's debug output) stay off the tool's output for
// the object's lifetime; the rest of what the shell answers is left as it was.
class QuietEngineTraces : public ShellSeamRelay {
public:
    QuietEngineTraces() : mpInstalled(Install(this)) {}
    ~QuietEngineTraces() override { Install(mpInstalled); }
    QuietEngineTraces(const QuietEngineTraces&) = delete;
    QuietEngineTraces& operator=(const QuietEngineTraces&) = delete;

    void PlatformDebugPrint(const char*) override {}

private:
    ShellSeam* mpInstalled;
};

// Why the cipher key cannot be had (missing, empty, wrong length, a folder...),
// or the empty text when it can.
inline std::string CipherKeyProblem()
{
    unsigned char key[EngineKey::kKeySize];
    std::string problem;
    if (EngineKey::ReadKeyFile(std::getenv("VELMORA_KEY_FILE"), key, problem))
        problem.clear();
    std::memset(key, 0, sizeof(key));
    return problem;
}

// Arms the file layer's fault seam from VELMORA_FAULT (tests only); false when
// the variable names no fault.
inline bool ArmFaultsFromEnvironment()
{
    const char* fault = std::getenv("VELMORA_FAULT");
    return !fault || !*fault || PosixFaults::ArmFromText(fault);
}

// The cause of the last failed file operation, as a clause for an error line.
inline std::string LastFileErrorCause()
{
    switch (PosixError::GetLast()) {
    case 13: return "it did not read back as written";
    case 32: return "it is locked by another program";
    case 112: return "the disk is full";
    case 5: return "access is denied";
    case 3: return "its folder does not exist";
    default: return "the disk reported an error";
    }
}

} // namespace tool_support
