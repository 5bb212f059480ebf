// A save of 200 agents and 500 runtime sets (eight keys each) written whole
// and replaced on disk, and its restore (the whole file read and checked,
// the sets refilled), beside the replacing write of the same bytes alone:
// the disk's share of a save.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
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

constexpr int kAgents = 200;
constexpr int kSets = 500;
constexpr int kKeysPerSet = 8;

struct World {
    EngineInstallWithTypes<EngineLibrary::eServices> mInstall;
    GameEngine mEngine;
    FileSysBase mFileSys;
    DirectoryPosix* mpFolder = new DirectoryPosix;
    std::string mPath;
    std::vector<Ptr<Agent>> mAgents;

    World()
    {
        if (!Thread::IsMainThreadRecorded())
            Thread::RecordMainThread();
        // A restore needs a script to start.
        ScriptManager::SetCurrentScriptName("bench.lua");
        char pattern[] = "/tmp/velmora-savebench-XXXXXX";
        mPath = ::mkdtemp(pattern);
        mpFolder->Init(PosixFileSystem::ToEngineFolder(mPath), false, 0);
        mFileSys.AddDirectory(mpFolder, false);
        mFileSys.SetLocation(FileSysBase::eUserLocation, mpFolder);
        mFileSys.SetLocation(FileSysBase::eGameDataLocation, mpFolder);
        for (int i = 0; i < kAgents; ++i) {
            mAgents.push_back(Agent::Create(String(("Agent " + std::to_string(i)).c_str()), Ptr<Scene>()));
            mAgents.back()->GetNode()->SetLocalPosition(Vector3(float(i), 0.0f, float(-i)));
        }
        FillSets();
    }

    static void FillSets()
    {
        for (int s = 0; s < kSets; ++s) {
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

World& GetWorld()
{
    if (!std::getenv("VELMORA_KEY_FILE"))
        setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
    static World* world = new World;
    return *world;
}

void BM_Save200Agents500Sets(benchmark::State& state)
{
    GetWorld();
    for (auto _ : state)
        if (!SaveGame::Save("bench", false))
            state.SkipWithError("the save failed");
    state.counters["bytes"] = double(GetWorld().SaveBytes().size());
}
BENCHMARK(BM_Save200Agents500Sets)->Unit(benchmark::kMillisecond);

void BM_Restore200Agents500Sets(benchmark::State& state)
{
    World& world = GetWorld();
    if (!SaveGame::Save("bench", false))
        state.SkipWithError("the save failed");
    for (auto _ : state) {
        SaveGame::RequestRestore("bench");
        if (!SaveGame::RestoreFromSave())
            state.SkipWithError("the restore failed");
        SaveGame::ApplyPendingAgentInfo();
    }
    (void)world;
}
BENCHMARK(BM_Restore200Agents500Sets)->Unit(benchmark::kMillisecond);

// The same bytes through the replacing write alone: temporary file, flush,
// rename.
void BM_ReplacingWriteOfTheSameBytes(benchmark::State& state)
{
    World& world = GetWorld();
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
BENCHMARK(BM_ReplacingWriteOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return TimeRecordingReporter::RunAndPrintRatios(
        argc, argv,
        {{"BM_Save200Agents500Sets", "BM_ReplacingWriteOfTheSameBytes", "save / replacing write of its bytes"},
         {"BM_Restore200Agents500Sets", "BM_ReplacingWriteOfTheSameBytes", "restore / replacing write of its bytes"}});
}
