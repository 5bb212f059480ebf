// velmora-skeleton: writes ".skl" files from a small text description (see
// Authoring/SkeletonText.h) through the engine's writer, and prints
// their joints back.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "Authoring/SkeletonText.h"
#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "meta/MetaStream.h"
#include "resource/Handle.h"
#include "typedesc/skeleton/Skeleton.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eTypeDesc>;

std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    return tool_support::WriteDescribed<Engine, Skeleton>(&BuildSkeletonFromText, descriptionPath, text, outPath);
}

// Joint names are stored as their Symbols only, so they print as the key.
std::string Print(const std::string& path)
{
    Engine engine(path);
    const Handle<Skeleton> handle{String(engine.mName.c_str())};
    const Skeleton* skeleton = handle.GetObject();
    if (!skeleton)
        return "\"" + path + "\" is not a readable skeleton";
    std::printf("joints\t%d\n", skeleton->mEntries.GetSize());
    for (int i = 0; i < skeleton->mEntries.GetSize(); ++i) {
        const Skeleton::Entry& entry = skeleton->mEntries[i];
        std::printf("joint\t%d\t%016" PRIx64 "\tparent\t%d\tgroups\t%d\n", i, entry.mJointName.mCrc64,
                    int(entry.mParentIndex), int(entry.mResourceGroupMembership.size()));
    }
    return std::string();
}

constexpr tool_support::DescriptionTool kTool{"velmora-skeleton", "skl", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    return kTool.Run(argc, argv);
}
