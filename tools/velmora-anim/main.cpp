// velmora-anim: writes ".anm" files from a small text description (see
// Authoring/AnimationText.h) through the engine's writer, and prints their
// values and keys back.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "animation/resource/Animation.h"
#include "Authoring/AnimationText.h"
#include "common/AnimationValuesPrint.h"
#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "meta/MetaStream.h"
#include "resource/Handle.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eAnimation>;

std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    return tool_support::WriteDescribed<Engine, Animation>(&BuildAnimationFromText, descriptionPath, text, outPath);
}

// Names are stored as their Symbols only, so they print as the key.
std::string Print(const std::string& path)
{
    Engine engine(path);
    const Handle<Animation> handle{String(engine.mName.c_str())};
    Animation* animation = handle.GetObject();
    if (!animation)
        return "\"" + path + "\" is not a readable animation";
    std::printf("name\t%016" PRIx64 "\nversion\t%d\nflags\t0x%x\nlength\t%g\nvalues\t%d\n", animation->mName.mCrc64,
                int(animation->mVersion), unsigned(animation->mFlags.mFlags), double(animation->mLength),
                animation->mValues.GetSize());
    tool_support::PrintAnimationValues(*animation, "");
    return std::string();
}

constexpr tool_support::DescriptionTool kTool{"velmora-anim", "anm", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    return kTool.Run(argc, argv);
}
