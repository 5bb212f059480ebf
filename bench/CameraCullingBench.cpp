// Frustum culling, asked of the camera by every render object each frame:
// 10 000 placed spheres and 10 000 placed boxes tested against one camera,
// in ns per test, about a third of them in view. Beside them, references
// written here: the same sphere and box tests as plain loops over five
// planes kept in an array (the box corners transformed by the same
// composed matrix). After the run the ratios (camera / plain loop) are printed.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchRandom.h"
#include "BenchWindow.h"
#include "navigation/cameras/NavigationCamera.h"
#include "TimeRecordingReporter.h"

namespace {

using bench_random::RandomFloat;
using bench_random::RandomRotation;

// One benchmark iteration is a pass over all the objects, so the time per test is the iteration
// time divided by this: 50 microseconds would be 5 ns a test.
constexpr int kObjects = 10000;

// The four vectors run in parallel: index i in each describes the same object. The fixed seed
// gives every benchmark the same objects, so the camera and the plain loops answer the same
// questions.
struct Scene {
    // Declared ahead of the camera so that it is built first and destroyed last, as cameras read
    // the window's shape.
    BenchWindow mWindow{1280, 720};
    NavigationCamera mCamera;
    std::vector<Sphere> mSpheres;
    std::vector<BoundingBox> mBoxes;
    std::vector<Transform> mPlaces;
    std::vector<Vector3> mScales;

    Scene()
    {
        mCamera.SetFOV(60.0f);
        mCamera.SetNearClip(0.1f);
        mCamera.SetFarClip(100.0f);
        uint32_t state = 7;
        for (int i = 0; i < kObjects; ++i) {
            const Vector3 at(RandomFloat(state, -40, 40), RandomFloat(state, -25, 25), RandomFloat(state, -20, 60));
            mPlaces.emplace_back(RandomRotation(state), at);
            const float s = RandomFloat(state, 0.5f, 2.0f);
            // The scale is uniform, which lets the plain sphere test use its x alone.
            mScales.emplace_back(s, s, s);
            // The centre lies off the origin along x, so an object's rotation really moves its
            // sphere.
            mSpheres.emplace_back(Vector3(RandomFloat(state, -1, 1), 0, 0), RandomFloat(state, 0.2f, 3.0f));
            // Half sizes are at least 0.2, so -half and half are a proper minimum and maximum and
            // no box is flat.
            const Vector3 half(RandomFloat(state, 0.2f, 2), RandomFloat(state, 0.2f, 2), RandomFloat(state, 0.2f, 2));
            mBoxes.emplace_back(-half, half);
        }
        // The planes are refreshed once, as the first test of a frame does.
        mCamera.IsSphereVisible(mSpheres[0], mPlaces[0], mScales[0]);
    }
};

Scene& GetScene()
{
    // Built on the first call, which each benchmark makes before its timed loop.
    static Scene sScene;
    return sScene;
}

// The reference planes: the camera's world planes copied into a plain array.
struct PlainPlanes {
    float n[5][3];
    float d[5];
    // Copies the planes as they stand, so the camera must already have refreshed them; the Scene
    // constructor does that with its one test. A later move of the camera would not reach this
    // copy.
    explicit PlainPlanes(const NavigationCamera& camera)
    {
        for (int i = 0; i < 5; ++i) {
            n[i][0] = camera.mWorldPlanes[i].mNormal.x;
            n[i][1] = camera.mWorldPlanes[i].mNormal.y;
            n[i][2] = camera.mWorldPlanes[i].mNormal.z;
            d[i] = camera.mWorldPlanes[i].mDistance;
        }
    }
    // Signed distance, positive on the side that counts as in view. With normal (0, 0, 1) and d =
    // -0.1, a point at z = 5 gives 4.9, and one at z = 0 gives -0.1.
    float Distance(int i, const Vector3& p) const { return n[i][0] * p.x + n[i][1] * p.y + n[i][2] * p.z + d[i]; }
};

void BM_CameraSphereVisible(benchmark::State& state)
{
    Scene& scene = GetScene();
    // Runs on over all iterations and is divided by their number at the end, so the counter shows
    // the objects in view per pass. It can be held against the plain loop's counter to see whether
    // both tests agree.
    int visible = 0;
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i)
            visible += scene.mCamera.IsSphereVisible(scene.mSpheres[i], scene.mPlaces[i], scene.mScales[i]);
        // Makes the count observable, so the compiler cannot drop the tests that produce it.
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["visible"] = double(visible) / double(state.iterations());
}
BENCHMARK(BM_CameraSphereVisible);

void BM_PlainSphereVisible(benchmark::State& state)
{
    Scene& scene = GetScene();
    // Copied once ahead of the timed loop, so the reference pays only for the tests themselves.
    const PlainPlanes planes(scene.mCamera);
    int visible = 0;
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            const Transform& place = scene.mPlaces[i];
            const Vector3 centre = place.mRot.Rotate(scene.mSpheres[i].mCenter) + place.mTrans;
            const float radius = scene.mSpheres[i].mRadius * scene.mScales[i].x;
            bool in = true;
            // The sphere is out once it lies wholly behind one plane, and the loop stops there.
            // With radius 2 and scale 1.5 the limit is -3: a centre at -2.5 still passes, one at
            // -3.2 does not.
            for (int p = 0; p < 5 && in; ++p)
                in = planes.Distance(p, centre) >= -radius;
            visible += in;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["visible"] = double(visible) / double(state.iterations());
}
BENCHMARK(BM_PlainSphereVisible);

// Works like the sphere benchmark, with the boxes in place of the spheres and the same places and
// scales.
void BM_CameraBoxVisible(benchmark::State& state)
{
    Scene& scene = GetScene();
    int visible = 0;
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i)
            visible += scene.mCamera.IsBoundingBoxVisible(scene.mBoxes[i], scene.mPlaces[i], scene.mScales[i]);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["visible"] = double(visible) / double(state.iterations());
}
BENCHMARK(BM_CameraBoxVisible);

void BM_PlainBoxVisible(benchmark::State& state)
{
    Scene& scene = GetScene();
    const PlainPlanes planes(scene.mCamera);
    int visible = 0;
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            Matrix4 world;
            // Composed for each box inside the timed loop, so the cost of the matrix counts
            // towards the reference.
            Matrix4::Compose(world, scene.mScales[i], scene.mPlaces[i].mRot, scene.mPlaces[i].mTrans);
            const BoundingBox& box = scene.mBoxes[i];
            Vector3 corners[8];
            // The three low bits of c pick maximum or minimum for x, y and z, which yields all
            // eight corners: c = 5 is binary 101, so maximum x, minimum y, maximum z.
            for (int c = 0; c < 8; ++c)
                corners[c] =
                    world.TransformPoint(Vector3((c & 1) ? box.mMax.x : box.mMin.x, (c & 2) ? box.mMax.y : box.mMin.y,
                                                 (c & 4) ? box.mMax.z : box.mMin.z));
            bool in = true;
            // A box is rejected only when all eight corners are behind the same plane; one corner
            // in front settles a plane, and one failed plane settles the box. A box near an edge
            // of the frustum can therefore count as visible while lying outside it. A corner
            // exactly on a plane does not count as in front.
            for (int p = 0; p < 5 && in; ++p) {
                bool any = false;
                for (int c = 0; c < 8 && !any; ++c)
                    any = planes.Distance(p, corners[c]) > 0.0f;
                in = any;
            }
            visible += in;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["visible"] = double(visible) / double(state.iterations());
}
BENCHMARK(BM_PlainBoxVisible);

} // namespace

// Each row gives the measured benchmark, its reference and the label to print. The names are plain
// strings, so they must be changed together with the functions registered above.
int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {{"BM_CameraSphereVisible", "BM_PlainSphereVisible", "sphere test / plain loop"},
         {"BM_CameraBoxVisible", "BM_PlainBoxVisible", "box test / plain loop"}});
}
