// velmora-skeleton: writes ".skl" files from a small text description (see
// typedesc/skeleton/SkeletonText.h) through the engine's writer, and prints
// their joints back. Errors: one line on stderr, exit status 1.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/ToolFolderEngine.h"
#include "core/console/PlatformDebugOutput.h"
#include "core/thread/Thread.h"
#include "meta/MetaStream.h"
#include "resource/Handle.h"
#include "typedesc/skeleton/Skeleton.h"
#include "typedesc/skeleton/SkeletonText.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-skeleton: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    return Fail("usage: velmora-skeleton write DESCRIPTION OUT.skl | print FILE.skl");
}

using Engine = tool_support::ToolFolderEngine;

int Write(const std::string& descriptionPath, const std::string& outPath)
{
    std::ifstream in(descriptionPath);
    if (!in)
        return Fail("cannot open \"" + descriptionPath + "\"");
    std::stringstream text;
    text << in.rdbuf();
    Engine engine(outPath, &RegisterSkeletonTypes);
    Skeleton skeleton;
    std::string error;
    if (!BuildSkeletonFromText(text.str(), skeleton, error))
        return Fail(descriptionPath + ": " + error);
    if (!MetaStream::WriteObjectFile(engine.EnginePath(), &skeleton, GetMetaClassDescription<Skeleton>()))
        return Fail("cannot write \"" + outPath + "\"");
    return 0;
}

// Joint names are stored as their Symbols only, so they print as the key.
int Print(const std::string& path)
{
    Engine engine(path, &RegisterSkeletonTypes);
    const Handle<Skeleton> handle{String(engine.mName.c_str())};
    const Skeleton* skeleton = handle.GetObject();
    if (!skeleton)
        return Fail("\"" + path + "\" is not a readable skeleton");
    std::printf("joints\t%d\n", skeleton->mEntries.GetSize());
    for (int i = 0; i < skeleton->mEntries.GetSize(); ++i) {
        const Skeleton::Entry& entry = skeleton->mEntries[i];
        std::printf("joint\t%d\t%016" PRIx64 "\tparent\t%d\tgroups\t%d\n", i, entry.mJointName.mCrc64,
                    int(entry.mParentIndex), int(entry.mResourceGroupMembership.size()));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Engine traces stay off the tool's output.
    SetPlatformDebugSink([](const char*) {});
    Thread::RecordMainThread();
    if (argc == 4 && std::strcmp(argv[1], "write") == 0)
        return Write(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "print") == 0)
        return Print(argv[2]);
    return Usage();
}
