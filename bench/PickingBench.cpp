// Picking and triggers, the two walks over every selectable: one pick among
// 1000 boxes beside the same ray-box tests over a plain array, and one frame
// of 20 triggers against 500 selectables beside the same 10^4 oriented-box
// tests over a plain array.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "scene/agents/Agent.h"
#include "scene/cameras/Camera.h"
#include "scene/modules/Selectable.h"
#include "scene/modules/Trigger.h"
#include "scene/Scene.h"
#include "scene/tests/NeutralCamera.h"
#include "TimeRecordingReporter.h"

namespace {

// A camera looking along +Z through the window, one pixel a thousandth of a
// radian.
class BenchCamera : public scene_test::NeutralCamera {
public:
    explicit BenchCamera(Agent* agent) : mpAgent(agent) {}
    Ptr<Agent> GetAgent() const override { return Ptr<Agent>(mpAgent); }
    Vector2 WindowToViewport(float x, float y) override { return Vector2(x, y); }
    Vector3 ScreenToWorld(float x, float y) override { return Vector3(x * 0.001f, y * 0.001f, 1.0f).Normalized(); }
    void SetFOV(float) override {}
    void SetOrthographic(bool) override {}
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform&, const Vector3&) override { return true; }
    bool IsSphereVisible(const Sphere&, const Transform&, const Vector3&) override { return true; }

private:
    Agent* mpAgent;
};

struct World {
    Scene mScene;
    std::vector<Agent*> mAgents;
    BenchCamera* mpCamera = nullptr;

    Agent* AddAgent(const char* prefix, int index, const Vector3& position, const Quaternion& rotation)
    {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", prefix, index);
        Ptr<Agent> agent = Agent::Create(String(name), Ptr<Scene>(&mScene));
        agent->GetNode()->SetLocalPosition(position);
        agent->GetNode()->SetLocalRotation(rotation);
        mAgents.push_back(agent.get());
        return agent.get();
    }

    Selectable* AddSelectable(Agent* agent, const BoundingBox& box)
    {
        auto* selectable = static_cast<Selectable*>(GetMetaClassDescription<Selectable>()->New());
        selectable->mpAgent = Ptr<Agent>(agent);
        selectable->mBoundingBox = box;
        agent->GetNode()->AddObjData<Selectable>(Symbol(), selectable);
        return selectable;
    }

    ~World()
    {
        for (Agent* agent : mAgents) {
            Ptr<Agent> doomed(agent);
            Agent::DestroyAgent(doomed);
        }
    }
};

Quaternion Turn(int i)
{
    return Quaternion(Vector3(0.2f, 1.0f, 0.1f).Normalized(), 0.37f * static_cast<float>(i));
}

const BoundingBox kUnitBox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
const BoundingBox kGateVolume(Vector3(-2.0f, 0.0f, -2.0f), Vector3(2.0f, 2.0f, 2.0f));

// The places the engine cases and their plain-array floors share: box i of
// the pick grid, trigger gate i, and walker i, half of them inside a gate.
Vector3 BoxPosition(int i)
{
    return Vector3(static_cast<float>(i % 40) - 20.0f, static_cast<float>(i / 40 % 25) - 12.0f,
                   static_cast<float>(i % 7) * 3.0f);
}

Vector3 GatePosition(int i)
{
    return Vector3(static_cast<float>(i) * 10.0f, 0, 0);
}

Vector3 WalkerPosition(int i)
{
    return Vector3(static_cast<float>(i % 20) * 10.0f + (i % 2 == 0 ? 0.5f : 5.0f), 0.5f, 0);
}

// 1000 turned boxes spread over a 40 x 25 grid in front of the camera, every
// fourth one in a second scene of higher priority; the ray meets a few.
void BuildPickWorld(World& world, World& front)
{
    Agent* eye = world.AddAgent("Eye", 0, Vector3(0, 0, -50), Quaternion());
    world.mpCamera = new BenchCamera(eye);
    world.mScene.mActiveCamera = world.mpCamera;
    front.mScene.mRenderPriority = 1;
    front.mScene.mActiveCamera = world.mpCamera;
    for (int i = 0; i < 1000; ++i) {
        World& owner = i % 4 == 0 ? front : world;
        owner.AddSelectable(owner.AddAgent("Box", i, BoxPosition(i), Turn(i)), kUnitBox);
    }
}

void BM_PickAmong1000(benchmark::State& state)
{
    World world, front;
    BuildPickWorld(world, front);
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Selectable::Pick(x, x / 2, false, nullptr));
        x = (x + 7) % 400;
    }
    delete world.mpCamera;
}
BENCHMARK(BM_PickAmong1000);

// The floor: the same ray brought into each box's frame and tested, over a
// plain array of world transforms.
void BM_PickPlainArray(benchmark::State& state)
{
    std::vector<Transform> places;
    for (int i = 0; i < 1000; ++i)
        places.emplace_back(Turn(i), BoxPosition(i));
    const Vector3 origin(0, 0, -50);
    int x = 0;
    for (auto _ : state) {
        const Vector3 direction = Vector3(x * 0.001f, (x / 2) * 0.001f, 1.0f).Normalized();
        float best = 2.0f;
        for (const Transform& place : places) {
            const Quaternion inverse = place.mRot.Conjugate();
            const Vector3 o = inverse.Rotate(origin - place.mTrans);
            const Vector3 e = o + inverse.Rotate(direction) * Selectable::kPickLength;
            float t = 0.0f;
            if (Selectable::SegmentHitsBox(kUnitBox, o, e, t) && t < best)
                best = t;
        }
        benchmark::DoNotOptimize(best);
        x = (x + 7) % 400;
    }
}
BENCHMARK(BM_PickPlainArray);

// 20 trigger volumes among 500 walkers, half of the walkers inside one of
// them, so the steady frame makes no script call.
void BM_TriggerFrame20x500(benchmark::State& state)
{
    World world;
    for (int i = 0; i < 20; ++i) {
        Agent* agent = world.AddAgent("Gate", i, GatePosition(i), Turn(i));
        world.AddSelectable(agent, kGateVolume);
        auto* trigger = static_cast<Trigger*>(GetMetaClassDescription<Trigger>()->New());
        trigger->mpAgent = Ptr<Agent>(agent);
        agent->GetNode()->AddObjData<Trigger>(Symbol(), trigger);
    }
    for (int i = 0; i < 480; ++i)
        world.AddSelectable(world.AddAgent("Walker", i, WalkerPosition(i), Turn(i)), kUnitBox);
    Trigger::UpdateAll(); // the entries
    for (auto _ : state)
        Trigger::UpdateAll();
    state.counters["tests"] = 20.0 * 499.0;
}
BENCHMARK(BM_TriggerFrame20x500)->Unit(benchmark::kMicrosecond);

// The floor: the same 20 x 499 oriented-box tests over plain arrays.
void BM_TriggerPlainArray(benchmark::State& state)
{
    std::vector<Transform> gates, walkers;
    std::vector<BoundingBox> boxes;
    for (int i = 0; i < 20; ++i) {
        gates.emplace_back(Turn(i), GatePosition(i));
        walkers.push_back(gates.back());
        boxes.push_back(kGateVolume);
    }
    for (int i = 0; i < 480; ++i) {
        walkers.emplace_back(Turn(i), WalkerPosition(i));
        boxes.push_back(kUnitBox);
    }
    for (auto _ : state) {
        int inside = 0;
        for (size_t g = 0; g < gates.size(); ++g)
            for (size_t w = 0; w < walkers.size(); ++w)
                if (w != g && BoundingBox::CollideOriented(kGateVolume, gates[g], boxes[w], walkers[w]))
                    ++inside;
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_TriggerPlainArray)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {
            {"BM_PickAmong1000", "BM_PickPlainArray", "pick among 1000 selectables / plain ray-box array"},
            {"BM_TriggerFrame20x500", "BM_TriggerPlainArray", "trigger frame 20 x 500 / plain oriented-box array"},
        });
}
