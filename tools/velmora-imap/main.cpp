// velmora-imap: writes ".imap" input mapper files from a small text
// description (see ImapText.h) through the engine's writer, and prints them
// back as the engine's cache loads them. Mapper files are never committed:
// tests and fuzz seeds are made with this tool.
#include <cstdio>
#include <fstream>
#include <string>

#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "ImapText.h"
#include "media/input/InputMapper.h"
#include "media/input/PlatformInputMapper.h"
#include "resource/Handle.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eLocalization>;

// The stored name is the file's, as the cache would give it.
void NameAfterFile(InputMapper& mapper, const std::string& fileName)
{
    mapper.mName = fileName.c_str();
}

std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    return tool_support::WriteDescribed<Engine, InputMapper>(&BuildInputMapperFromText, descriptionPath, text, outPath,
                                                             &NameAfterFile);
}

// Each mapping with its code's name, pad buttons included.
std::string Print(const std::string& path)
{
    // The cache makes an empty mapper for a name that is no file.
    if (!std::ifstream(path))
        return "\"" + path + "\" is not a readable input mapper file";
    Engine engine(path);
    PlatformInputMapper::Initialize();
    const Handle<InputMapper> handle{String(engine.mName.c_str())};
    const InputMapper* mapper = handle.GetObject();
    if (!mapper) {
        PlatformInputMapper::Shutdown();
        return "\"" + path + "\" is not a readable input mapper file";
    }
    std::printf("name\t%s\n", mapper->mName.c_str());
    std::printf("mappings\t%d\n", mapper->mMappedEvents.GetSize());
    for (int i = 0; i < mapper->mMappedEvents.GetSize(); ++i) {
        const InputMapper::EventMapping& m = mapper->mMappedEvents[i];
        std::printf("mapping\t%d\tcode\t%d\t%s\tevent\t%d\tfunction\t%s\tcontroller\t%d\n", i, int(m.mInputCode),
                    InputMapper::GetKeyName(m.mInputCode).c_str(), int(m.mEvent), m.mScriptFunction.c_str(),
                    int(m.mControllerIndexOverride));
    }
    PlatformInputMapper::Shutdown();
    return std::string();
}

constexpr tool_support::DescriptionTool kTool{"velmora-imap", "imap", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    return kTool.Run(argc, argv);
}
