#include "scene/SceneSeams.h"

#include "scene/Scene.h"
#include "shell/seams/SceneSeam.h"

namespace {

class Scenes : public SceneSeam {
public:
    void ProcessPendingOpens() override { Scene::ProcessPendingOpens(); }
    void RemoveAll() override { Scene::RemoveAll(); }
};

} // namespace

void InstallSceneSeams()
{
    static Scenes sScenes;
    SceneSeam::Install(&sScenes);
}
