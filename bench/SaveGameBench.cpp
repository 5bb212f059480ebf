// A save of 1 000 and of 10 000 agents with two and a half runtime sets
// (eight keys each) per agent, written whole and replaced on disk, and its
// restore (the whole file read and checked, the sets refilled), beside the
// replacing write of the same bytes alone: the disk's share of a save. All
// on the processor clock (the machine is shared); after the table, each
// save and restore over the write of its bytes at the same size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Install/EngineInstall.h"
#include "Platform/os/DiskFile.h"
#include "Platform/os/PosixFileSystem.h"
#include "scene/agents/Agent.h"
#include "scene/nodes/Node.h"
#include "script/ScriptManager.h"
#include "services/saves/SaveGame.h"
#include "shell/GameEngine.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kSizes[] = {1000, 10000};
constexpr int kKeysPerSet = 8;

int SetsFor(int agents)
{
    return agents * 5 / 2;
}

struct World {
    EngineInstallWithTypes<EngineLibrary::eServices> mInstall;
    GameEngine mEngine;
    FileSysBase mFileSys;
    DirectoryPosix* mpFolder = new DirectoryPosix;
    std::string mPath;
    std::vector<Ptr<Agent>> mAgents;
    int mSets = 0;

    World()
    {
        if (!Thread::IsMainThreadRecorded())
            Thread::RecordMainThread();
        // A restore needs a script to start.
        ScriptManager::SetCurrentScriptName("bench.lua");
        char pattern[] = "/tmp/velmora-savebench-XXXXXX";
        mPath = ::mkdtemp(pattern);
        // The script a restore starts must be in the game.
        std::ofstream(mPath + "/bench.lua") << "-- the bench's game\n";
        mpFolder->Init(PosixFileSystem::ToEngineFolder(mPath), false, 0);
        mFileSys.AddDirectory(mpFolder, false);
        mFileSys.SetLocation(FileSysBase::eUserLocation, mpFolder);
        mFileSys.SetLocation(FileSysBase::eGameDataLocation, mpFolder);
    }

    // At least `agents` agents and their sets; the sizes only grow.
    void GrowTo(int agents)
    {
        for (int i = int(mAgents.size()); i < agents; ++i) {
            mAgents.push_back(Agent::Create(String(("Agent " + std::to_string(i)).c_str()), Ptr<Scene>()));
            mAgents.back()->GetNode()->SetLocalPosition(Vector3(float(i), 0.0f, float(-i)));
        }
        FillSets(mSets, SetsFor(agents));
        mSets = std::max(mSets, SetsFor(agents));
    }

    static void FillSets(int from, int to)
    {
        for (int s = from; s < to; ++s) {
            PropertySet* set =
                SaveGame::GetRuntimeProperties(String(("set" + std::to_string(s) + ".prop").c_str())).GetObject();
            for (int k = 0; k < kKeysPerSet; ++k)
                set->SetKeyValue<int>(Symbol(("key" + std::to_string(k)).c_str()), s * kKeysPerSet + k, true);
        }
    }

    std::vector<char> SaveBytes() const
    {
        std::ifstream in(mPath + "/bench.save", std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

World& GetWorld(int agents)
{
    if (!std::getenv("VELMORA_KEY_FILE"))
        setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
    static World* world = new World;
    world->GrowTo(agents);
    return *world;
}

void Save(benchmark::State& state, int agents)
{
    World& world = GetWorld(agents);
    for (auto _ : state)
        if (!SaveGame::Save("bench", false))
            state.SkipWithError("the save failed");
    state.counters["bytes"] = double(world.SaveBytes().size());
}

void Restore(benchmark::State& state, int agents)
{
    GetWorld(agents);
    if (!SaveGame::Save("bench", false))
        state.SkipWithError("the save failed");
    for (auto _ : state) {
        SaveGame::RequestRestore("bench");
        if (!SaveGame::RestoreFromSave())
            state.SkipWithError("the restore failed");
        SaveGame::ApplyPendingAgentInfo();
    }
}

// The same bytes through the replacing write alone: temporary file, flush,
// rename.
void ReplacingWrite(benchmark::State& state, int agents)
{
    World& world = GetWorld(agents);
    SaveGame::Save("bench", false);
    const std::vector<char> bytes = world.SaveBytes();
    const std::string target = world.mPath + "/reference.save";
    for (auto _ : state) {
        DiskFile file;
        if (!file.Open(target, DiskFile::eModeWrite) ||
            file.Write(bytes.data(), int64_t(bytes.size())) != int64_t(bytes.size()) || !file.Close())
            state.SkipWithError("the write failed");
    }
}

std::string NameOf(const char* what, int agents)
{
    return std::string(what) + "/" + std::to_string(agents) + "_agents/" + std::to_string(SetsFor(agents)) + "_sets";
}

} // namespace

int main(int argc, char** argv)
{
    // Each size whole before the next: the world only grows.
    for (int agents : kSizes) {
        for (auto [what, run] : {std::pair{"BM_Save", &Save}, std::pair{"BM_Restore", &Restore},
                                 std::pair{"BM_ReplacingWrite", &ReplacingWrite}})
            benchmark::RegisterBenchmark(NameOf(what, agents).c_str(), [run, agents](benchmark::State& state) {
                run(state, agents);
            })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (int agents : kSizes) {
        const std::string write = NameOf("BM_ReplacingWrite", agents);
        for (const char* what : {"BM_Save", "BM_Restore"}) {
            const double ratio = reporter.Ratio(NameOf(what, agents), write);
            if (ratio >= 0)
                std::printf("%s at %d agents / replacing write of its bytes: %.2f\n", what + 3, agents, ratio);
        }
    }
    benchmark::Shutdown();
    return 0;
}
