// A skinned mesh on an agent with a skeleton instance, drawn by the frame
// driver on the recording device: what the device receives for the draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "animation/skeleton/SkeletonInstance.h"
#include "animation/tests/mixing/MixerTestSupport.h"
#include "animation/tests/skeleton/SkeletonInstanceTestSupport.h"
#include "Install/EngineInstall.h"
#include "renderobjects/culling/Z6CullingModeInterface.h"
#include "renderobjects/seams/MeshAnimationSeam.h"
#include "renderobjects/tests/meshobject/MeshScene.h"

namespace animation_test {
namespace {

// An arm along +x: the upper quad wholly on "root", the lower one wholly on
// "forearm", which hangs from the root at the elbow, x = 1.
const char* const kArm = "palette root forearm\n"
                         "v 0 0 0 0 0 -1 0 1\nskin 0 1\nv 0 1 0 0 0 -1 0 0\nskin 0 1\n"
                         "v 1 0 0 0 0 -1 1 1\nskin 0 1\nv 1 1 0 0 0 -1 1 0\nskin 0 1\n"
                         "v 1 0 0 0 0 -1 0 1\nskin 1 1\nv 1 1 0 0 0 -1 0 0\nskin 1 1\n"
                         "v 2 0 0 0 0 -1 1 1\nskin 1 1\nv 2 1 0 0 0 -1 1 0\nskin 1 1\n"
                         "set white.d3dtx\ntri 0 1 2\ntri 2 1 3\ntri 4 5 6\ntri 6 5 7\n";

// Remembers where the default culling mode places an object's box.
class BoxProbeCamera : public scene_test::NeutralCamera {
public:
    bool IsBoundingBoxVisible(const BoundingBox&, const Transform& place, const Vector3&) override
    {
        mPlace = place;
        return true;
    }
    Transform mPlace;
};

// Three rows of a 3 x 4 matrix applied to a point.
Vector3 Skin(const float* rows, const Vector3& p)
{
    Vector3 out;
    float* o[3] = {&out.x, &out.y, &out.z};
    for (int r = 0; r < 3; ++r)
        *o[r] = p.x * rows[r * 4] + p.y * rows[r * 4 + 1] + p.z * rows[r * 4 + 2] + rows[r * 4 + 3];
    return out;
}

bool Near(const Vector3& a, const Vector3& b)
{
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f;
}

// "Name(a, b c d e, ...)": the arguments between the brackets.
std::vector<std::string> Arguments(const std::string& line)
{
    std::vector<std::string> out;
    const size_t open = line.find('('), close = line.rfind(')');
    std::string inner = line.substr(open + 1, close - open - 1);
    size_t start = 0;
    while (start <= inner.size()) {
        const size_t comma = inner.find(", ", start);
        out.push_back(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 2;
    }
    return out;
}

// What the device held when it drew with a skinning declaration: the
// vertex constant registers (replayed from the trace) and the draw.
struct SkinnedDraw {
    std::vector<float> mConstants; // four floats a register
    std::string mDraw;
};

std::vector<SkinnedDraw> SkinnedDraws(const RecordingTrace& trace)
{
    std::vector<SkinnedDraw> draws;
    std::vector<float> constants(size_t(kGfxShaderConstantRegisters) * 4, 0.0f);
    std::vector<std::string> skinning; // declarations with blend weights and indices
    bool bound = false;
    for (const RecordedCall& call : trace.GetCalls()) {
        const std::string& text = call.mText;
        if (text.find(" = CreateVertexDeclaration(") != std::string::npos) {
            bool weights = false, indices = false;
            for (const std::string& element : Arguments(text)) {
                std::istringstream words(element);
                int stream, offset, type, usage;
                if (words >> stream >> offset >> type >> usage) {
                    weights = weights || usage == eDeclUsageBlendWeight;
                    indices = indices || usage == eDeclUsageBlendIndices;
                }
            }
            if (weights && indices)
                skinning.push_back(text.substr(0, text.find(' ')));
        } else if (text.rfind("SetVertexDeclaration(", 0) == 0) {
            const std::string label = Arguments(text)[0];
            bound = std::find(skinning.begin(), skinning.end(), label) != skinning.end();
        } else if (text.rfind("SetVertexShaderConstantF(", 0) == 0 && text.find("->") == std::string::npos) {
            const std::vector<std::string> args = Arguments(text);
            size_t reg = size_t(std::atoi(args[0].c_str()));
            for (size_t a = 1; a < args.size() && reg < kGfxShaderConstantRegisters; ++a, ++reg) {
                std::istringstream words(args[a]);
                for (int c = 0; c < 4; ++c)
                    words >> constants[reg * 4 + size_t(c)];
            }
        } else if (call.mKind == eCallDraw && bound) {
            draws.push_back({constants, text});
        }
    }
    return draws;
}

// The arm's mesh agent with the skeleton of its palette's bones, drawn on
// the recording device with the effects the build made, a value of a
// playing controller turning the forearm.
class SkinnedMeshDrawTest : public meshscene_test::MeshSceneTest {
protected:
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        RegisterEngineTypes<EngineLibrary::eAnimation>();
        // Meshes bind their palettes through the skeleton lookups.
        InstallTypeDesc();
        InstallAnimation();
        mSceneDevice->GetTrace().SetEnabled(true);
    }
    void TearDown() override
    {
        // The instance goes with its agent, before the controller ends.
        mArm = Ptr<Agent>();
        MeshSceneTest::TearDown();
        mpController = nullptr;
        PlaybackController::EndAll();
        UninstallAnimation();
        UninstallTypeDesc();
    }

    // The arm agent at `position` with its skeleton instance.
    SkeletonInstance* AddArm(const Vector3& position)
    {
        AddTexture("white.d3dtx", 1, 1, {0xFFFFFFFFu});
        mArm = AddMeshAgent("arm", kArm, position);
        const Handle<Skeleton> skeleton(
            Cache().AddObject<Skeleton>(String("arm.skl"), SkeletonFromText("joint root\njoint forearm root\n"
                                                                            "pos 1 0 0\n")));
        return SkeletonInstance::BuildNodes(*skeleton.GetObject(), mArm, Ptr<Node>(mArm->GetNode()), skeleton);
    }

    // A one-bone value on a playing controller; a non-homogeneous one
    // takes its translation as it stands.
    bool Pose(SkeletonInstance& instance, const char* bone, const Transform& sample, bool homogeneous = true)
    {
        if (!mpController) {
            mpController = PlaybackController::Create();
            mpController->SetLength(10.0f);
            mpController->SetPriority(1);
            mpController->SetContribution(1.0f);
            mpController->Play();
        }
        auto* value = new FakeValue<Transform>(sample);
        value->mName = Symbol(bone);
        value->SetValueKind(3);
        value->mFlags |= AnimationMixerBase::eValueOwnedByMixer;
        if (homogeneous)
            value->mFlags |= AnimationMixerBase::eValueHomogeneous;
        return instance.AddValue(mpController.get(), value);
    }

    Ptr<Agent> mArm;
    Ptr<PlaybackController> mpController;
};

// The forearm turned a quarter about +y swings the lower quad behind the
// elbow: the palette the device holds at the skinned draw sends the tip to
// (1, y, -1) and leaves the upper quad where it is.
TEST_F(SkinnedMeshDrawTest, ATurnedBoneMovesItsVerticesOnTheDevice)
{
    SkeletonInstance* instance = AddArm(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(MeshAnimationSeam::Get().GetSkeletonInstance(*mArm), instance);
    ASSERT_TRUE(Pose(*instance, "forearm", Transform(kYaw90, Vector3(1.0f, 0.0f, 0.0f))));
    AddLight("sun", LightType::eDirectional, Vector3(1.0f, 0.5f, -4.0f), Vector3(0.0f, 0.0f, 1.0f),
             Color(1.0f, 1.0f, 1.0f, 1.0f));
    PlaceCamera(Vector3(1.0f, 0.5f, -4.0f), Vector3(1.0f, 0.5f, 0.0f));
    GameEngine::GetFrameTimer().Update();
    mSceneDevice->GetTrace().Clear();
    Frame();
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());

    const std::vector<SkinnedDraw> draws = SkinnedDraws(mSceneDevice->GetTrace());
    // The arm's one set draws twice (once without normals, once lit), both
    // times with the blend streams declared.
    ASSERT_EQ(draws.size(), 2u) << "the arm's set drawn with the blend streams declared";

    // Six registers, root then forearm, put the arm where its bones are.
    const struct {
        int mBone;
        Vector3 mRest, mPosed;
    } vertices[] = {
        {0, {0, 0, 0}, {0, 0, 0}}, {0, {1, 1, 0}, {1, 1, 0}},  {1, {1, 0, 0}, {1, 0, 0}},
        {1, {1, 1, 0}, {1, 1, 0}}, {1, {2, 0, 0}, {1, 0, -1}}, {1, {2, 1, 0}, {1, 1, -1}},
    };
    for (const SkinnedDraw& draw : draws) {
        EXPECT_EQ(draw.mDraw, "DrawIndexedPrimitive(TriangleList, 0, 0, 8, 0, 4)");
        const std::vector<float>& file = draw.mConstants;
        bool found = false;
        for (int reg = 0; !found && reg + 6 <= int(kGfxShaderConstantRegisters); ++reg) {
            bool all = true;
            for (const auto& v : vertices)
                all = all && Near(Skin(&file[size_t(reg + v.mBone * 3) * 4], v.mRest), v.mPosed);
            found = all;
        }
        EXPECT_TRUE(found) << "no skinning palette among the vertex constants of " << draw.mDraw;
    }
}

// The skeleton-bounds rule: the box of a mesh with blend indices sits where
// the root bone has moved from its rest, not on the agent.
TEST_F(SkinnedMeshDrawTest, TheCullingBoxFollowsTheRootBone)
{
    SkeletonInstance* instance = AddArm(Vector3(5.0f, 0.0f, 0.0f));
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(Pose(*instance, "root", Transform(Quaternion(), Vector3(0.0f, 0.0f, 3.0f)), false));
    GameEngine::GetFrameTimer().Update();
    instance->Update();
    RenderObject_Mesh* mesh = ModuleOf<RenderObject_Mesh>(*mArm);
    ASSERT_NE(mesh, nullptr);
    BoxProbeCamera camera;
    EXPECT_TRUE(Z6CullingModeInterface::GetCullingMode(0)->IsObjectVisible(*mesh, &camera));
    EXPECT_TRUE(Near(camera.mPlace.mTrans, Vector3(5.0f, 0.0f, 3.0f))) << camera.mPlace.mTrans.z;
}

} // namespace
} // namespace animation_test
