// The player's preferences across runs of start-ups that are killed part
// way, in every order: whatever the engine writes, the player's file stays
// in "prefs.prop" or in its backup.

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "StartupTestSupport.h"

using namespace startup_test;

namespace {

enum class Start {
    eClean,            // starts, runs no frame, shuts down
    eKilledAfterLoad,  // killed once the preferences are loaded
    eKilledBeforeMark, // killed after the start-up's save, before the mark "finished"
};

const char* Name(Start start)
{
    switch (start) {
    case Start::eClean: return "clean";
    case Start::eKilledAfterLoad: return "killed after load";
    case Start::eKilledBeforeMark: return "killed before the mark";
    }
    return "";
}

// The path must contain a '/', because the part before the last one is created as a folder; a
// stream does not create folders itself. The temporary stream closes at the end of the statement,
// so the file is complete on return.
void WriteAt(const std::string& path, const std::string& bytes)
{
    PosixFileSystem::CreateFolders(path.substr(0, path.rfind('/')));
    std::ofstream(path, std::ios::binary) << bytes;
}

class PreferencesResetSequenceTest : public StartupTest {
protected:
    using Snapshot = std::map<std::string, std::optional<std::string>>;

    // The files a kill is simulated on. One left out of this list would neither be rolled back by
    // Restore nor removed between sequences.
    std::vector<std::string> Files() const
    {
        return {UserFile("prefs.prop"), UserFile("prefs.prop.bak"), UserFile("prefs.prop.reset"),
                mDir / "config/Corvane Games/settings.prop"};
    }

    // What a kill leaves: the files as they are at that moment.
    Snapshot Take() const
    {
        // A missing file is stored as nullopt, which differs from an empty file, so Restore can
        // make it missing again.
        Snapshot files;
        for (const std::string& path : Files())
            files[path] =
                PosixFileSystem::Exists(path) ? std::optional(velmora_test::TempDir::ReadFile(path)) : std::nullopt;
        return files;
    }

    static void Restore(const Snapshot& files)
    {
        for (const auto& [path, bytes] : files) {
            // Removing first also takes away files created after the snapshot.
            std::remove(path.c_str());
            if (bytes)
                WriteAt(path, *bytes);
        }
    }

    // One start within the test process. A kill is imitated: the files are copied at the moment of
    // the kill, the engine goes on and shuts down normally, and then the copy is put back, undoing
    // whatever was written later.
    void Run(Start start)
    {
        std::optional<Snapshot> killed;
        if (start == Start::eKilledAfterLoad)
            mSeams.mLog.mOnCall = [&](const std::string& call) {
                // This recorded call marks the point where the preferences are loaded. If it is
                // never made, `killed` stays empty and the start counts as a clean one.
                if (call == "AgentModules::InitializeModuleKeys")
                    killed = Take();
            };
        ASSERT_TRUE(GameEngine::Initialize(nullptr));
        // The hook refers to the local `killed`, so it must be gone before this function returns.
        mSeams.mLog.mOnCall = nullptr;
        if (start == Start::eKilledBeforeMark) {
            // Initialize has already finished, so the mark is set back to "in progress", as a kill
            // just before the end would leave it. It has to be written before the snapshot to be
            // part of it.
            ASSERT_TRUE(RegistryWriteString(String(SettingsStore::kRootKey) + "\\" + StartupNames::kSection,
                                            StartupNames::kInitializationInProgress, "true"));
            killed = Take();
        }
        GameEngine::Shutdown();
        if (killed)
            Restore(*killed);
        // Makes the next start read the restored settings file instead of values still held in
        // memory.
        SettingsStore::ResetProcessStore();
    }
};

} // namespace

TEST_F(PreferencesResetSequenceTest, ThePlayersFileSurvivesKilledStartsInAnyOrder)
{
    // The clean start in each place; the kills around it of both kinds,
    // alternating one way or the other.
    const Start kills[2][3] = {
        {Start::eKilledAfterLoad, Start::eKilledBeforeMark, Start::eKilledAfterLoad},
        {Start::eKilledBeforeMark, Start::eKilledAfterLoad, Start::eKilledBeforeMark},
    };
    // Two kinds of file, four places for the clean start and two patterns of kills make 16
    // sequences of four starts.
    for (bool readable : {true, false}) {
        for (int clean = 0; clean < 4; ++clean) {
            for (const auto& pattern : kills) {
                std::vector<Start> starts;
                // `k` moves on only at a kill. With clean = 1 and the first pattern the starts
                // are: after load, clean, before the mark, after load.
                for (int i = 0, k = 0; i < 4; ++i)
                    starts.push_back(i == clean ? Start::eClean : pattern[k++]);
                std::string trace = readable ? "readable:" : "unreadable:";
                for (Start s : starts)
                    trace += std::string(" ") + Name(s) + ",";
                SCOPED_TRACE(trace);

                for (const std::string& path : Files())
                    std::remove(path.c_str());
                SettingsStore::ResetProcessStore();
                if (readable)
                    PrefsFiles::WriteKeys<float>(UserFile("prefs.prop"), {{"Volume Music", 0.25f}});
                else
                    WriteAt(UserFile("prefs.prop"), "damaged preferences");
                const std::string players = velmora_test::TempDir::ReadFile(UserFile("prefs.prop"));

                // A readable file is recognised by its value, since the engine may write the set
                // again with other bytes. A damaged one has no value to read and must be kept byte
                // for byte.
                auto kept = [&](const std::string& path) {
                    if (!PosixFileSystem::Exists(path))
                        return false;
                    if (!readable)
                        return velmora_test::TempDir::ReadFile(path) == players;
                    std::unique_ptr<PropertySet> set = PrefsFiles::ReadSetFile(path);
                    float music = 0.0f;
                    return set && set->GetKeyValue<float>(Symbol("Volume Music"), music, 0) && music == 0.25f;
                };
                for (size_t i = 0; i < starts.size(); ++i) {
                    Run(starts[i]);
                    // Checked after each start, so the trace and the number name the first start
                    // that lost the file.
                    ASSERT_TRUE(kept(UserFile("prefs.prop")) || kept(UserFile("prefs.prop.bak")))
                        << "lost after start " << i + 1;
                }
            }
        }
    }
}
