#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <vector>

#include "core/checksum/MD5.h"
#include "filesys/DirectoryPosix.h"
#include "Platform/os/PosixFileSystem.h"
#include "script/callbacks/ScriptCallbackQueue.h"
#include "script/tests/ScriptTestSupport.h"
#include "services/syncfs/SyncFsManager.h"

namespace syncfs_test {

inline std::string Md5Of(const std::string& bytes)
{
    unsigned char digest[16];
    MD5Digest(bytes.data(), bytes.size(), digest);
    char text[33];
    MD5ToHex(digest, text, sizeof text);
    return text;
}

// One file of a manifest written by a test.
struct Entry {
    std::string mName;
    std::string mBytes;
};

// The synchronisation folders over a script runtime: the user data folder
// (location 0) is "user" in the test's folder, where Initialize makes
// "SyncFs" with "Data", "Temp" and "Meta"; the mounted test folder is the
// game data folder (location 2). The scripts' callbacks Done and Progress
// write into the global `log`.
class SyncFsTest : public script_test::ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_TRUE(PosixFileSystem::CreateFolders(mDir / "user/"));
        mpUser = new DirectoryPosix;
        mpUser->Init(EnginePath(mDir / "user"), false, 0);
        mFileSys.SetLocation(FileSysBase::eUserLocation, mpUser);
        SyncFs::Initialize();
        ASSERT_NE(Manager().GetDataFolder(), nullptr);
        ASSERT_EQ(Run("log = ''\n"
                      "function Done(valid) log = log .. 'done ' .. tostring(valid) .. ';' end\n"
                      "function Progress(fraction) log = log .. 'progress ' .. fraction .. ';' end\n"),
                  "");
        mCapture.Clear();
    }

    void TearDown() override
    {
        Manager().Clear();
        ScriptCallbackQueue::Clear();
        mFileSys.SetLocation(FileSysBase::eSyncFsLocation, nullptr);
        mFileSys.SetLocation(FileSysBase::eUserLocation, nullptr);
        delete mpUser;
        mpUser = nullptr;
        ScriptTest::TearDown();
    }

    static SyncFs::Manager& Manager() { return SyncFs::GetManager(); }

    std::string SyncPath(const std::string& folder) const { return mDir / ("user/SyncFs/" + folder); }
    std::string DataPath(const std::string& fileSystem) const { return SyncPath("Data/" + fileSystem); }

    void WriteData(const std::string& fileSystem, const std::string& name, const std::string& bytes)
    {
        mDir.WriteFile("user/SyncFs/Data/" + fileSystem + "/" + name, bytes);
    }
    void WriteMeta(const std::string& name, const std::string& text)
    {
        mDir.WriteFile("user/SyncFs/Meta/" + name, text);
    }
    void WriteTemp(const std::string& name, const std::string& bytes)
    {
        mDir.WriteFile("user/SyncFs/Temp/" + name, bytes);
    }

    static bool Exists(const std::string& path) { return PosixFileSystem::Exists(path); }
    static std::string Read(const std::string& path) { return velmora_test::TempDir::ReadFile(path); }

    // The names in a folder, sorted; "" entries never.
    static std::vector<std::string> List(const std::string& folder)
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The manifest document of the entries; each URL is `urlBase` + its MD5.
    static std::string ManifestJson(const std::vector<Entry>& entries, const std::string& urlBase,
                                    const std::string& fsk = "fsk-1")
    {
        std::string json = "{\"fsk\": \"" + fsk + "\", \"objects\": [";
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const std::string md5 = Md5Of(e.mBytes);
            json += (i ? ", " : "") + std::string("{\"name\": \"") + e.mName + "\", \"md5\": \"" + md5 +
                    "\", \"url\": \"" + urlBase + md5 + "\", \"content-length\": " + std::to_string(e.mBytes.size()) +
                    "}";
        }
        return json + "]}\n";
    }

    // Runs the queued script callbacks; the log they wrote.
    std::string TakeLog()
    {
        ScriptCallbackQueue::RunPending(L());
        const std::string log = Eval("log");
        Run("log = ''");
        return log;
    }

    // Lines of the capture that start with `prefix`.
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const auto& line : mCapture.Lines())
            if (line.text.rfind(prefix, 0) == 0)
                lines.push_back(line.text);
        return lines;
    }

    DirectoryPosix* mpUser = nullptr;
};

} // namespace syncfs_test
