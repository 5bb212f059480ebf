#pragma once

#include "scene/tests/NeutralCamera.h"

namespace text_test {

// A camera without an agent that puts every point where it is told.
class PointCamera : public scene_test::NeutralCamera {
public:
    Ptr<Agent> GetAgent() const override { return Ptr<Agent>(); }
    Vector2 WindowToViewport(float x, float y) override { return Vector2(x, y); }
    Vector3 ScreenToWorld(float, float) override { return Vector3(0.0f, 0.0f, 1.0f); }
    void SetFOV(float) override {}
    void SetOrthographic(bool) override {}
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform&, const Vector3&) override { return true; }
    Vector3 WorldToScreen(const Vector3&) override { return mScreen; }

    Vector3 mScreen{0.5f, 0.5f, 1.0f};
};

} // namespace text_test
