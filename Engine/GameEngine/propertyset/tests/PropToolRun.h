#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace prop_test {

struct ToolRun {
    int status; // the exit code; -1 when the process was killed
    std::string out;
    int Lines() const { return int(std::count(out.begin(), out.end(), '\n')); }
};

// Runs velmora-prop through the shell, stderr with stdout, with extra
// environment settings ("A=b C=d").
inline ToolRun RunTool(const std::string& arguments, const std::string& environment = "")
{
    ToolRun run{-1, {}};
    // exec: a kill reaches the caller as the tool's own signal, not the shell's exit code.
    const std::string command = "exec env " + environment + " " + VELMORA_PROP_TOOL + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe))
        run.out += buffer;
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace prop_test
