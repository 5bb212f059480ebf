// velmora-scene: writes ".scene" files from a small text description (see
// Authoring/SceneText.h) through the engine's writer, and prints them back.
#include <cstdio>
#include <string>

#include "Authoring/SceneText.h"
#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "scene/Scene.h"

namespace {

// Up to the render objects, so that records can hold mesh and font handles;
// the types up to the node-graph dialogs, so that records can hold skeleton
// handles, the scene's record can name its walk boxes and a caption can name
// its dialog.
// Agent keys may name the procedural library's types (a phoneme table) and the
// media library's (a list of step sounds).
using Engine = tool_support::ToolFolderEngine<EngineLibrary::eRenderObjects, EngineLibrary::eLocalization>;

std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    Engine engine(outPath);
    Scene scene;
    std::string error;
    if (!BuildSceneFromText(text, scene, error))
        return descriptionPath + ": " + error;
    if (!WriteSceneFile(scene, engine.EnginePath()))
        return "cannot write \"" + outPath + "\"";
    return std::string();
}

std::string Print(const std::string& path)
{
    Engine engine(path);
    const Handle<Scene> handle{String(engine.mName.c_str())};
    Scene* scene = handle.GetObject();
    if (!scene)
        return "\"" + path + "\" is not a readable scene";
    std::printf("name\t%s\nhidden\t%d\n", scene->mName.c_str(), scene->mbHidden ? 1 : 0);
    for (const HandleLock<Scene>& reference : scene->mReferencedScenes)
        std::printf("reference\t%s\n", reference.GetObjectName().c_str());
    for (Scene::AgentInfo* record = scene->mAgentList.GetHead(); record; record = Scene::AgentInfoList::Next(record))
        std::printf("agent\t%s\t%d keys\n", record->mAgentName.c_str(), record->mAgentSceneProps.GetNumKeys(false));
    return std::string();
}

constexpr tool_support::DescriptionTool kTool{"velmora-scene", "scene", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    return kTool.Run(argc, argv);
}
