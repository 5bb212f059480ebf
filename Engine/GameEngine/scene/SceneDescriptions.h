#pragma once

#include "meta/GetMetaClassDescription.h"
#include "meta/MetaTypeName.h"
#include "scene/Scene.h"

// The record list is never serialized member-wise: the scene's own
// serializer writes it after the members.
VELMORA_META_TYPE_NAME(Scene::AgentInfoList, "LinkedList<Scene::AgentInfo,0>");
template <>
struct MetaClassDescriber<Scene::AgentInfoList> {
    static void Describe(MetaClassDescription* description);
};

// Records serialize their name and scene set; the agent pointer never.
template <>
struct MetaClassDescriber<SceneAgentInfo> {
    static void Describe(MetaClassDescription* description);
};
