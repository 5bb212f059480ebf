#pragma once

#include "shell/seams/SceneSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the SceneSeam into the shared log (see SeamRecorder).
class RecordingScenes : public SceneSeam {
public:
    explicit RecordingScenes(SeamRecorder& log) : mLog(log) {}
    void ProcessPendingOpens() override { mLog.Note("Scene::ProcessPendingOpens"); }
    void RemoveAll() override { mLog.Note("Scene::RemoveAll"); }
    void PrepareToRenderVisibleScenes() override { mLog.Note("Scene::PrepareToRender"); }
    void EndFrameAllScenes() override { mLog.Note("Scene::EndFrame"); }
    void AgentSetupPendingAgents() override { mLog.Note("Agent::SetupPendingAgents"); }
    void TriggerUpdateAll() override { mLog.Note("Trigger::UpdateAll"); }
    void AgentModulesInitializeModuleKeys() override { mLog.Note("AgentModules::InitializeModuleKeys"); }
    void AgentModulesReleaseAll() override { mLog.Note("AgentModules::ReleaseAll"); }
    Agent* SelectablePick(int x, int y, bool onlyGameSelectable, Scene* filter) override
    {
        mLog.Note("Selectable::Pick", x, y, onlyGameSelectable, static_cast<const void*>(filter));
        return mpPicked;
    }
    bool SelectableHitTest(Agent* agent, int x, int y) override
    {
        mLog.Note("Selectable::HitTest", static_cast<const void*>(agent), x, y);
        return agent == mpUnderPoint;
    }

    // The agent type the script runtime is told (not logged).
    MetaClassDescription* GetAgentDescription() override { return mpAgentDescription; }

    // What a pick finds, and the agent whose selectable every hit test meets.
    Agent* mpPicked = nullptr;
    Agent* mpUnderPoint = nullptr;
    MetaClassDescription* mpAgentDescription = nullptr;

private:
    SeamRecorder& mLog;
};
