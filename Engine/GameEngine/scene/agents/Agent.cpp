#include "scene/agents/Agent.h"

#include "scene/Scene.h"

Agent::~Agent()
{
    if (mpNode)
        mpNode->SetAgent(nullptr);
}

Ptr<Agent> Agent::Create(const String& name, const Ptr<Scene>& scene)
{
    Agent* agent = TypeBlockPool<Agent>::New();
    if (!agent)
        return Ptr<Agent>();
    agent->mName = name;
    agent->mNameSymbol = Symbol(name);
    agent->mpScene = scene;
    agent->mpNode = Node::Create();
    if (agent->mpNode) {
        agent->mpNode->SetAgent(agent);
        agent->mpNode->mName = agent->mNameSymbol;
    }
    return Ptr<Agent>(agent);
}

void Agent::DestroyAgent(Ptr<Agent>& agent)
{
    Agent* doomed = agent.get();
    agent.reset();
    TypeBlockPool<Agent>::Delete(doomed);
}

void Agent::SetupPendingAgents() {}

void Agent::DetachFromHierarchy()
{
    Node* root = mpNode.get();
    if (!root)
        return;
    while (Node* child = root->GetFirstChild()) {
        Node* parent = root->GetParent();
        if (parent && child->GetAgent() != this)
            child->AttachToParent(parent, true);
        else
            child->DetachFromParent(true);
    }
    if (root->GetParent())
        root->DetachFromParent(true);
}
