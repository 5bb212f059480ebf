// velmora-scene: writes ".scene" files from a small text description (see
// scene/files/SceneText.h) through the engine's writer, and prints them back.
// Errors: one line on stderr, exit status 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/ToolFolderEngine.h"
#include "core/thread/Thread.h"
#include "scene/files/SceneText.h"
#include "scene/Scene.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-scene: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    return Fail("usage: velmora-scene write DESCRIPTION OUT.scene | print FILE.scene");
}

using Engine = tool_support::ToolFolderEngine<EngineLibrary::eScene>;

int Write(const std::string& descriptionPath, const std::string& outPath)
{
    std::ifstream in(descriptionPath);
    if (!in)
        return Fail("cannot open \"" + descriptionPath + "\"");
    std::stringstream text;
    text << in.rdbuf();
    Engine engine(outPath);
    int status = 0;
    {
        Scene scene;
        std::string error;
        if (!BuildSceneFromText(text.str(), scene, error))
            status = Fail(descriptionPath + ": " + error);
        else if (!WriteSceneFile(scene, engine.EnginePath()))
            status = Fail("cannot write \"" + outPath + "\"");
    }
    return status;
}

int Print(const std::string& path)
{
    Engine engine(path);
    const Handle<Scene> handle{String(engine.mName.c_str())};
    Scene* scene = handle.GetObject();
    if (!scene)
        return Fail("\"" + path + "\" is not a readable scene");
    std::printf("name\t%s\nhidden\t%d\n", scene->mName.c_str(), scene->mbHidden ? 1 : 0);
    for (const HandleLock<Scene>& reference : scene->mReferencedScenes)
        std::printf("reference\t%s\n", reference.GetObjectName().c_str());
    for (Scene::AgentInfo* record = scene->mAgentList.GetHead(); record; record = Scene::AgentInfoList::Next(record))
        std::printf("agent\t%s\t%d keys\n", record->mAgentName.c_str(), record->mAgentSceneProps.GetNumKeys(false));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    tool_support::QuietEngineTraces quiet;
    Thread::RecordMainThread();
    if (argc == 4 && std::strcmp(argv[1], "write") == 0)
        return Write(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "print") == 0)
        return Print(argv[2]);
    return Usage();
}
