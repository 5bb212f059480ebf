// A line's text by id, the road of every subtitle and script text query:
// LanguageDB::FindLanguageRes (with its database, following aliases), then
// the text of the variant the active localizations choose. 1, 10 and 100
// databases of 2 000 lines each, with five localization folders enabled below
// "Localized\" (the active tag is rebuilt on each lookup, as the game does).
// Three roads: the project's lookup map names the line's dialog ("map"); the
// line's database is found by its numbers in the list ("pass1"); no database
// carries the line's numbers, so every one is searched ("pass3", the found
// one moving to the head). Each iteration is one lookup of a line in a
// scattered order over all databases. Counters: heap allocations per lookup.
// After the table: each road at 100 databases over 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/thread/Thread.h"
#include "dlg/localization/LanguageDB.h"
#include "dlg/resource/Dlg.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileSysBase.h"
#include "Install/EngineInstall.h"
#include "localization/lookup/LanguageLookupMap.h"
#include "MallocCounter.h"
#include "meta/MetaStream.h"
#include "Platform/os/PosixFileSystem.h"
#include "resource/ObjCacheMgr.h"
#include "TimeRecordingReporter.h"

namespace {

constexpr int kLinesPerDB = 2000;
constexpr const char* kLocalizations[] = {"voice_pack", "director", "uncut", "hints", "dlc1"};

std::string gDir;

// The pack folder with its "Localized\" tree, a cache and localization's
// seams, for the program's lifetime.
struct World {
    FileSysBase* mpFileSys = new FileSysBase;
    ObjCacheMgr* mpCache = nullptr;
    EngineInstallWithTypes<EngineLibrary::eLocalization, EngineLibrary::eLocalization>* mpInstall = nullptr;

    World()
    {
        Thread::RecordMainThread();
        // The dialogs and the map are written enciphered, with the tests' key.
        if (!std::getenv("VELMORA_KEY_FILE"))
            setenv("VELMORA_KEY_FILE", VELMORA_SOURCE_DIR "/tests/data/test.key", 0);
        char path[] = "/tmp/language-bench-XXXXXX";
        gDir = ::mkdtemp(path);
        for (const char* name : kLocalizations) {
            std::filesystem::create_directories(gDir + "/Localized/" + name);
            std::FILE* f = std::fopen((gDir + "/Localized/" + name + "/readme.txt").c_str(), "w");
            std::fclose(f);
        }
        mpInstall = new EngineInstallWithTypes<EngineLibrary::eLocalization, EngineLibrary::eLocalization>;
        auto* pack = new DirectoryPosix;
        const String packPath(PosixFileSystem::ToEngineFolder(gDir).c_str());
        pack->Init(packPath, false, 0);
        mpFileSys->AddDirectory(pack, false);
        mpFileSys->SetLocation(FileSysBase::eGameDataLocation, pack);
        if (FileSys_Directory* localized = pack->FindDirectoryByPath(packPath + "Localized\\"))
            mpFileSys->AddDirectory(localized, true);
        mpCache = new ObjCacheMgr;
    }
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

void FillLines(LanguageDB& db, uint32_t project, uint32_t number)
{
    for (uint32_t line = 1; line <= kLinesPerDB; ++line) {
        const uint32_t id = MakeLineID(project, number, line);
        LanguageRes& res = db.mLanguageResources[ULong32(id)];
        res.mID = id;
        // A plain variant and one of the first localization, in the order a
        // tool writes them.
        for (int v = 0; v < 2; ++v) {
            LanguageResLocal* local = res.mLocalData.AddDefault(2);
            local->mPrefix = "Keeper";
            local->mText = v == 0 ? "Welcome to the hall, traveller." : "Welcome, traveller (voiced).";
            local->mLocalInfo = v == 0 ? 0u : 0x100u;
        }
    }
    db.miUniqueID = int32_t(number);
    db.mProjectID = project;
}

// One road at one database count: what it made, and the ids it looks up.
struct Scenario {
    std::string mRoad;
    int mCount = 0;
    std::vector<Handle<Dlg>> mDialogs;
    std::vector<std::unique_ptr<LanguageDB>> mDBs;
    std::vector<uint32_t> mIDs;
};

std::unique_ptr<Scenario>& Current()
{
    static auto* current = new std::unique_ptr<Scenario>;
    return *current;
}

Scenario& Make(const std::string& road, int count)
{
    TheWorld();
    std::unique_ptr<Scenario>& current = Current();
    if (current && current->mRoad == road && current->mCount == count)
        return *current;
    current.reset();
    TheWorld().mpCache->FlushCache();
    auto made = std::make_unique<Scenario>();
    made->mRoad = road;
    made->mCount = count;
    const uint32_t project = road == "map" ? 1 : road == "pass1" ? 2 : 3;
    LanguageLookupMap map;
    for (int i = 0; i < count; ++i) {
        const uint32_t number = uint32_t(i + 1);
        if (road == "map") {
            const std::string name = "talk" + std::to_string(i) + ".dlog";
            {
                Dlg dlg;
                dlg.mName = name.c_str();
                FillLines(dlg.mLangDB, project, number);
                MetaStream::WriteObjectFile(String(PosixFileSystem::ToEngineFolder(gDir).c_str()) + name.c_str(), &dlg,
                                            GetMetaClassDescription<Dlg>());
            }
            made->mDialogs.emplace_back(String(name.c_str()));
            map.RebuildIDSet(made->mDialogs.back());
        } else {
            made->mDBs.push_back(std::make_unique<LanguageDB>());
            FillLines(*made->mDBs.back(), project, number);
            // Without its numbers, only the walk over every database finds it.
            if (road == "pass3")
                made->mDBs.back()->miUniqueID = -1;
        }
    }
    if (road == "map")
        MetaStream::WriteObjectFile(String(PosixFileSystem::ToEngineFolder(gDir).c_str()) +
                                        LanguageLookupMap::kResourceName,
                                    &map, GetMetaClassDescription<LanguageLookupMap>());
    for (int k = 0; k < 4096; ++k) {
        const uint32_t number = uint32_t((k * 7) % count) + 1;
        const uint32_t line = uint32_t((k * 7919) % kLinesPerDB) + 1;
        made->mIDs.push_back(MakeLineID(project, number, line));
    }
    current = std::move(made);
    return *current;
}

void Lookups(benchmark::State& state, const char* road)
{
    Scenario& scenario = Make(road, int(state.range(0)));
    size_t next = 0;
    const uint64_t before = gMallocs.load();
    for (auto _ : state) {
        LanguageDB* db = nullptr;
        LanguageRes* line = LanguageDB::FindLanguageRes(scenario.mIDs[next], &db, true);
        if (!line || !db) {
            state.SkipWithError("a line was not found");
            break;
        }
        benchmark::DoNotOptimize(line->GetText(db->GetActiveLocalizeInfo()).size());
        next = next + 1 == scenario.mIDs.size() ? 0 : next + 1;
    }
    if (kCountsMallocs && state.iterations() > 0)
        state.counters["mallocs"] = double(gMallocs.load() - before) / double(state.iterations());
}

void BM_TextThroughMap(benchmark::State& state)
{
    Lookups(state, "map");
}
void BM_TextPass1(benchmark::State& state)
{
    Lookups(state, "pass1");
}
void BM_TextPass3(benchmark::State& state)
{
    Lookups(state, "pass3");
}

} // namespace

BENCHMARK(BM_TextThroughMap)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextPass1)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextPass3)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeRecordingReporter reporter(true, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* road : {"BM_TextThroughMap", "BM_TextPass1", "BM_TextPass3"}) {
        const double ratio = reporter.Ratio(std::string(road) + "/100", std::string(road) + "/1");
        if (ratio >= 0)
            std::printf("%s at 100 databases / at 1: %.2f\n", road, ratio);
    }
    Current().reset();
    std::error_code ignored;
    std::filesystem::remove_all(gDir, ignored);
    benchmark::Shutdown();
    return 0;
}
