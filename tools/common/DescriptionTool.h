#pragma once

// What the tools share that write a resource file from a small text
// description and print one back:
//     NAME write DESCRIPTION OUT | print FILE
// A failure is one line on stderr naming the tool, and exit status 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/ToolSupport.h"
#include "core/thread/Thread.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaStream.h"

namespace tool_support {

struct DescriptionTool {
    const char* mName;      // "velmora-scene"
    const char* mExtension; // of the files it writes, for the usage line
    // Writes what `text` (read from `descriptionPath`) describes to `outPath`;
    // the empty text, or what went wrong.
    std::string (*mWrite)(const std::string& descriptionPath, const std::string& text, const std::string& outPath);
    // Prints the file; the empty text, or what went wrong.
    std::string (*mPrint)(const std::string& path);

    int Fail(const std::string& message) const
    {
        std::fprintf(stderr, "%s: %s\n", mName, message.c_str());
        return 1;
    }

    int Run(int argc, char** argv) const
    {
        // Engine traces stay off the tool's output.
        QuietEngineTraces quiet;
        Thread::RecordMainThread();
        std::string error;
        if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
            std::ifstream in(argv[2]);
            if (!in)
                return Fail(std::string("cannot open \"") + argv[2] + "\"");
            std::stringstream text;
            text << in.rdbuf();
            error = mWrite(argv[2], text.str(), argv[3]);
        } else if (argc == 3 && std::strcmp(argv[1], "print") == 0) {
            error = mPrint(argv[2]);
        } else {
            error =
                std::string("usage: ") + mName + " write DESCRIPTION OUT." + mExtension + " | print FILE." + mExtension;
        }
        return error.empty() ? 0 : Fail(error);
    }
};

// The usual mWrite: a T built from the text by `build`, written through the
// engine's writer as `outPath` in the folder an Engine (ToolFolderEngine)
// mounts for it. `finish`, when given, sees the built object and the file's
// name before the write.
template <class Engine, class T>
std::string WriteDescribed(bool (*build)(const std::string&, T&, std::string&), const std::string& descriptionPath,
                           const std::string& text, const std::string& outPath,
                           void (*finish)(T&, const std::string&) = nullptr)
{
    Engine engine(outPath);
    T object;
    std::string error;
    if (!build(text, object, error))
        return descriptionPath + ": " + error;
    if (finish)
        finish(object, engine.mName);
    if (!MetaStream::WriteObjectFile(engine.EnginePath(), &object, GetMetaClassDescription<T>()))
        return "cannot write \"" + outPath + "\"";
    return std::string();
}

} // namespace tool_support
