#pragma once

#include "resource/Ptr.h"
#include "scene/cameras/Camera.h"

class Agent;

// Orders cameras nearest first by the distance of their agents from a
// reference agent (each node's world transform brought up to date first);
// equal distances compare false both ways. A camera without an agent sorts
// last.
struct CameraDistanceCompare {
    explicit CameraDistanceCompare(const Ptr<Agent>& reference) : mpReference(reference) {}

    bool operator()(const Ptr<Camera>& a, const Ptr<Camera>& b) const;

    Ptr<Agent> mpReference;
};
