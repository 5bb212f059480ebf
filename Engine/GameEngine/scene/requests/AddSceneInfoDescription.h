#pragma once

#include "meta/GetMetaClassDescription.h"
#include "scene/Scene.h"

// A queued scene add: size and lifecycle only (no member is reflected; the
// queue is never stored).
VELMORA_META_DESCRIBED_ELSEWHERE(Scene::AddSceneInfo, "Scene::AddSceneInfo");
