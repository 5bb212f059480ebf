// The frame driver with real meshes: 500 mesh agents of four triangle sets
// each (eight meshes, four textures), 20 light agents (one directional light
// casting shadows), two of the meshes casting shadows, after effects on, the
// built effects loaded, on the recording device with its trace off. Counters
// per frame: device draw calls and device calls of every kind (counted on one
// traced frame) beside the scene's minimum (one draw per triangle set, plus
// one per set of each caster into its map), and general-heap allocations
// after warm-up. A second run makes one mesh in eight deformable, with one
// vertex animation over all its vertices (no mixer bound: each frame reads its
// vertices into the animation's working samples). A third draws the frame on
// the headless OpenGL device (Mesa's llvmpipe where there is no GPU) and
// presents it. The camera looks at the grid of meshes, which fills most of the
// picture. The reference is the same agents' submission alone (the render
// lists filed, nothing drawn).
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Authoring/MeshText.h"
#include "BenchWindow.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "FrameBenchScene.h"
#include "MallocCounter.h"
#include "meta/MetaStreamMemory.h"
#include "Platform/gfx/GfxCaps.h"
#include "Platform/os/PosixFileSystem.h"
#include "propertyset/PropertySet.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectManagerImpl.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/lists/RenderList.h"
#include "renderobjects/lists/RenderSubmitContext.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/meshobject/RenderObject_Mesh.h"
#include "renderobjects/tests/mesh/CubeMeshText.h"
#include "resource/ObjCacheMgr.h"
#include "scene/agents/Agent.h"
#include "scene/lights/LightType.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kObjects = 500;
constexpr int kSetsPerMesh = 4;
constexpr int kMeshes = 8;
constexpr int kLights = 20;
constexpr int kCasters = 2;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A cube of side 1 in four triangle sets, each of its own texture.
std::string CubeText(int mesh)
{
    std::vector<std::string> textures;
    for (int set = 0; set < kSetsPerMesh; ++set)
        textures.push_back("bench" + std::to_string((set + mesh) % 4) + ".d3dtx");
    return mesh_test::CubeMeshText(0.5f, textures);
}

// At the origin looking along +z, up +y, wide enough to see the whole grid
// of meshes 20 units away.
class GridCamera : public scene_test::NeutralCamera {
public:
    const Matrix4& GetViewMatrix() override
    {
        return Matrix4::LookAt(mView, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
    }
    const Matrix4& GetProjectionMatrix() override
    {
        return Matrix4::PerspectiveFovRH(mProjection, 80.0f * 3.14159265f / 180.0f, RenderDevice::GetAspectRatio(),
                                         0.5f, 60.0f);
    }
    float GetFOV() const override { return 80.0f; }
    float GetFarClip() const override { return 60.0f; }

private:
    Matrix4 mView;
    Matrix4 mProjection;
};

// The shared frame scene filled with mesh and light agents, loading through
// a file-system root over a temporary folder (the module files) and the
// folder of the built effects.
// The libraries above the render objects: the shadow manager's light cameras
// are camera agents, which the cameras' library makes.
using UpperLibraries = EngineInstallWithTypes<EngineLibrary::eNavigation, EngineLibrary::eTypeDesc>;

struct MeshWorld : FrameBenchScene {
    explicit MeshWorld(int height, bool animated = false, bool openGL = false)
        : FrameBenchScene(height, openGL), mWindow(mWidth, mHeight), mbAnimated(animated)
    {
        if (IsReady())
            Build();
    }

    ~MeshWorld()
    {
        for (Agent* agent : mAgents) {
            Ptr<Agent> doomed(agent);
            Agent::DestroyAgent(doomed);
        }
        mAgents.clear();
        mMeshes.clear();
        mTextures.clear();
        mModules.clear();
        ShutdownEffectManager();
        AgentModules::ReleaseAll();
        mCache.FlushCache();
        for (DirectoryPosix* folder : mFolders) {
            mFileSys.RemoveDirectory(folder);
            delete folder;
        }
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    void Build()
    {
        setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
        Thread::RecordMainThread();
        GfxCaps caps;
        Device()->GetDeviceCaps(caps);
        RenderDevice::CheckShaderCaps(caps);
        mpScene->PushCamera(&mGridCamera);
        std::string pattern = "/tmp/velmora-mesh-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        mFolder = pattern;
        Mount(mFolder, true);
        GetMetaClassDescription<Z6EffectBinary>();
        Mount(VELMORA_EFFECTS_DIR, false);
        Z6EffectManagerImpl::Initialize();
        // The module files every agent inherits, written as a game's tools write them.
        AgentModules::CreateAllModuleProps();
        Mount(mFolder + "/Properties/Modules", false);
        AgentModules::InitializeModuleKeys();

        for (int i = 0; i < 4; ++i)
            AddTexture(i);
        for (int m = 0; m < kMeshes; ++m)
            AddMesh(m);
        for (int i = 0; i < kObjects; ++i) {
            Agent* agent = AddAgent("Mesh", i, AgentModules::eRenderable,
                                    Vector3(float(i % 25) * 1.5f - 18.0f, float(i / 25) * 1.5f - 15.0f, 20.0f));
            PropertySet* props = agent->GetAgentProps().GetObject();
            props->SetKeyValue(Symbol("D3D Mesh"), mMeshes[size_t(i % kMeshes)], true);
            if (i < kCasters) {
                props->SetKeyValue(Symbol("Cast Shadow"), true, true);
                // A caster casts for the lights of the groups its textures name.
                Map<Symbol, Symbol> lighting;
                for (int t = 0; t < 4; ++t)
                    lighting[Symbol(("bench" + std::to_string(t) + ".d3dtx").c_str())] = Symbol("default");
                props->SetKeyValue(Symbol("Render Lighting Groups"), lighting, true);
            }
        }
        for (int i = 0; i < kLights; ++i) {
            Agent* agent = AddAgent("Light", i, AgentModules::eLight,
                                    Vector3(float(i % 5) * 8.0f - 16.0f, float(i / 5) * 6.0f - 9.0f, 12.0f));
            PropertySet* props = agent->GetAgentProps().GetObject();
            props->SetKeyValue(Symbol("Light Type"),
                               LightType(i == 0 ? LightType::eDirectionalShadows : LightType::ePointLight), true);
            Set<String> groups;
            groups.insert(String("default"));
            props->SetKeyValue(Symbol("Light Groups"), groups, true);
            props->SetKeyValue(Symbol("Light Max Distance"), 30.0f, true);
        }
        PropertySet::UpdateAllPendingCallbacks();
        Agent::SetupPendingAgents();
        PropertySet::UpdateAllPendingCallbacks();
        for (Agent* agent : mAgents)
            if (auto* object = agent->GetNode()->GetObjData<RenderObject_Mesh>(Symbol(), false)) {
                ++mMeshObjects;
                const D3DMesh* mesh = object->mBaseMeshInstance.mhD3DMesh.GetObject();
                if (mesh && mesh->mbDeformable)
                    ++mDeformableObjects;
            }
    }

    void Mount(const std::string& path, bool gameData)
    {
        auto* folder = new DirectoryPosix;
        folder->Init(PosixFileSystem::ToEngineFolder(path), false, 0);
        mFileSys.AddDirectory(folder, false);
        if (gameData)
            mFileSys.SetLocation(FileSysBase::eGameDataLocation, folder);
        mFolders.push_back(folder);
    }

    void AddTexture(int index)
    {
        auto* texture = static_cast<Z6Texture*>(GetMetaClassDescription<Z6Texture>()->New());
        texture->Create(4, 4, true, false);
        // A checker of the texture's colour and white, so that a drawn picture shows.
        static constexpr uint32_t kColours[] = {0xFFC04040u, 0xFF40C040u, 0xFF4040C0u, 0xFFC0C040u};
        void* data = nullptr;
        int32_t pitch = 0;
        if (texture->LockRect(0, &data, &pitch)) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    std::memcpy(static_cast<uint8_t*>(data) + y * pitch + x * 4,
                                (x + y) % 2 ? &kColours[index % 4] : &kWhite, 4);
            texture->UnlockRect(0);
        }
        const std::string name = "bench" + std::to_string(index) + ".d3dtx";
        mTextures.push_back(Handle<Z6Texture>(mCache.AddObject<Z6Texture>(String(name.c_str()), texture)));
    }

    // A mesh as a load leaves it: built from text, written and read back.
    void AddMesh(int index)
    {
        const std::string name = "bench" + std::to_string(index) + ".d3dmesh";
        D3DMesh built;
        std::string error;
        const bool animated = mbAnimated && index == 0;
        if (!BuildMeshFromText(CubeText(index) + (animated ? "animated 24\n" : ""), name, built, error))
            return;
        if (animated) {
            built.mbDeformable = true;
            D3DMesh::VertexAnimation* wave = built.mVertexAnimations.AddDefault();
            wave->mName = Symbol("wave");
            wave->mNumVertices = 24;
        }
        MetaStreamMemory out;
        D3DMesh::MetaOperation_Serialize(&built, GetMetaClassDescription<D3DMesh>(), nullptr, &out);
        const std::vector<uint8_t> bytes = out.GetBytes();
        auto* mesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
        MetaStreamMemory in(bytes.data(), bytes.size());
        D3DMesh::MetaOperation_Serialize(mesh, GetMetaClassDescription<D3DMesh>(), nullptr, &in);
        mMeshes.push_back(Handle<D3DMesh>(mCache.AddObject<D3DMesh>(String(name.c_str()), mesh)));
    }

    // A pending agent of the scene over its module file, at `position`.
    Agent* AddAgent(const char* prefix, int index, AgentModules::Module module, const Vector3& position)
    {
        const std::string name = prefix + std::to_string(index);
        auto* runtime = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        runtime->mPropertyFlags.Set(PropertySet::eRunTimeSet, true);
        runtime->AddParent(AgentModules::GetHandle(module), false);
        Handle<PropertySet> runtimeHandle(mCache.AddObject<PropertySet>(String((name + " runtime").c_str()), runtime));
        mModules.push_back(runtimeHandle);
        Handle<PropertySet> props = Agent::CreateAgentProperties(String(name.c_str()));
        props->AddParent(runtimeHandle, false);
        Ptr<Agent> agent = Agent::Create(String(name.c_str()), Ptr<Scene>(mpScene.get()));
        agent->SetProps(props, runtimeHandle);
        agent->GetNode()->SetLocalPosition(position);
        mAgents.push_back(agent.get());
        return agent.get();
    }

    UpperLibraries mUpper;
    GridCamera mGridCamera;
    BenchWindow mWindow;
    bool mbAnimated;
    FileSysBase mFileSys;
    ObjCacheMgr mCache;
    std::string mFolder;
    std::vector<DirectoryPosix*> mFolders;
    std::vector<Handle<Z6Texture>> mTextures;
    std::vector<Handle<D3DMesh>> mMeshes;
    std::vector<Handle<PropertySet>> mModules;
    std::vector<Agent*> mAgents;
    int mMeshObjects = 0;
    int mDeformableObjects = 0;
};

void MeshFrame(benchmark::State& state, bool animated, bool openGL = false)
{
    MeshWorld world(int(state.range(0)), animated, openGL);
    if (!world.IsReady()) {
        state.SkipWithError(("no device: " + world.mError).c_str());
        return;
    }
    for (int i = 0; i < 20; ++i) {
        world.mpScene->PrepareToRender();
        world.Frame();
    }
    world.mpScene->PrepareToRender();
    size_t draws = 0;
    const double calls = double(world.CountDeviceCalls(&draws));

    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        world.mpScene->PrepareToRender();
        world.Frame();
    }
    const uint64_t allocs = gMallocs.load() - before;
    const double frames = double(state.iterations());
    state.counters["objects"] = world.mMeshObjects;
    if (animated)
        state.counters["deformable"] = world.mDeformableObjects;
    state.counters["draws"] = double(draws);
    if (!openGL)
        state.counters["calls"] = calls;
    state.counters["min_draws"] = double(kObjects * kSetsPerMesh + kCasters * kSetsPerMesh);
    state.counters["allocs"] = kCountsMallocs ? double(allocs) / frames : -1.0;
    state.SetItemsProcessed(state.iterations() * kObjects * kSetsPerMesh);
}

void BM_MeshFrame(benchmark::State& state)
{
    MeshFrame(state, false);
}
BENCHMARK(BM_MeshFrame)->Arg(90)->Arg(720)->Unit(benchmark::kMicrosecond);

void BM_MeshFrameAnimated(benchmark::State& state)
{
    MeshFrame(state, true);
}
BENCHMARK(BM_MeshFrameAnimated)->Arg(90)->Unit(benchmark::kMicrosecond);

// Allocations here include the GL driver's own.
void BM_MeshFrameGL(benchmark::State& state)
{
    MeshFrame(state, false, true);
}
BENCHMARK(BM_MeshFrameGL)->Arg(90)->Arg(720)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same agents submitting into one render list for the
// colour layers, sorted, nothing drawn.
void BM_MeshSubmitOnly(benchmark::State& state)
{
    MeshWorld world(int(state.range(0)));
    RenderList list;
    RenderSubmitContext context;
    context.mpRenderList = &list;
    context.mLayerMask = 1u << 0 | 1u << 3;
    context.mpCamera = &world.mCamera;
    for (auto _ : state) {
        world.mpScene->PrepareToRender();
        for (Agent* agent : world.mAgents)
            if (auto* object = agent->GetNode()->GetObjData<RenderObject_Mesh>(Symbol(), false))
                object->SubmitToRenderLists(context);
        list.SortLayers(context.mLayerMask);
        list.Clear();
        GameEngine::GetFrameHeap().Reset();
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kSetsPerMesh);
}
BENCHMARK(BM_MeshSubmitOnly)->Arg(90)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv, {{"BM_MeshFrame/90", "BM_MeshSubmitOnly/90", "mesh frame / submission alone (160 x 90)"}});
}
