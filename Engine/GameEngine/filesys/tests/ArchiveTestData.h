/*
 * Supplies archive tests with generated archives and with helpers for reading them. GeneratedDir
 * runs a Python script that fills a temporary folder, and GetManifest parses the manifest.txt
 * found there into lists of archives and expected members. Both keep their result in function
 * statics, so the work is done on first use and shared by the whole test binary. ReadMember and
 * ReadAll return whole contents as strings, so a member can be compared with a file directly.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "Platform/os/PosixFileSystem.h"
#include "support/TempDir.h"

namespace archive_test {

struct Manifest {
    std::vector<std::string> good, bad, damaged;
    struct Member {
        // expectPath is the fourth word of a "member" line, after the kind, the archive and the
        // name.
        std::string archive, name, expectPath;
    };
    std::vector<Member> members;
};

// Runs the independent archive generator once per test binary.
inline const std::string& GeneratedDir()
{
    // Must come before made, whose initializer passes this folder's path to the script.
    static velmora_test::TempDir dir("kvarch");
    static const bool made = [] {
        const char* key = std::getenv("VELMORA_KEY_FILE");
        // The paths are quoted so that spaces in them survive the shell. The key file comes from
        // the environment if it is set there, otherwise from the test data folder.
        const std::string command = std::string("python3 \"") + VELMORA_SOURCE_DIR +
                                    "/Engine/GameEngine/filesys/tests/archive/make_archives.py\" \"" +
                                    (key ? key : VELMORA_TEST_DATA_DIR "/test.key") + "\" \"" + dir.path() + "\"";
        return std::system(command.c_str()) == 0;
    }();
    // Outside the static initializer on purpose: each call checks again, so every test that needs
    // the archives fails if the script did, not just the first one.
    EXPECT_TRUE(made) << "archive generator failed";
    return dir.path();
}

inline const Manifest& GetManifest()
{
    static const Manifest manifest = [] {
        Manifest m;
        std::ifstream in(GeneratedDir() + "/manifest.txt");
        std::string line;
        while (std::getline(in, line)) {
            // Words are split at white space, so names in the manifest cannot contain spaces.
            // "member a.kvarch x.txt out/x" gives archive "a.kvarch", name "x.txt" and expectPath
            // "out/x"; lines of an unknown kind are skipped.
            std::istringstream words(line);
            std::string kind, archive;
            words >> kind >> archive;
            if (kind == "good")
                m.good.push_back(archive);
            else if (kind == "bad")
                m.bad.push_back(archive);
            else if (kind == "damaged")
                m.damaged.push_back(archive);
            else if (kind == "member") {
                Manifest::Member member;
                member.archive = archive;
                words >> member.name >> member.expectPath;
                m.members.push_back(member);
            }
        }
        return m;
    }();
    return manifest;
}

inline std::string ReadAll(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Mounts a folder of dir (made when missing) in the file system: queued files
// are opened through the mounted directory of their folder.
inline std::unique_ptr<DirectoryPosix> MountSourceFolder(FileSysBase& fileSys, const velmora_test::TempDir& dir,
                                                         const std::string& folder)
{
    std::filesystem::create_directories(dir / folder);
    auto directory = std::make_unique<DirectoryPosix>();
    directory->Init(PosixFileSystem::ToEngineFolder(dir / folder), false, 0);
    // The file system gets a plain pointer while the caller owns the object, so the caller must
    // keep the result alive for as long as it is mounted.
    fileSys.AddDirectory(directory.get(), false);
    return directory;
}

// A member's whole contents, or "<missing>" / "<short>".
inline std::string ReadMember(KVArchive& archive, const std::string& name)
{
    FileInterface* file = archive.OpenFile(String(name), FileInterface::eModeRead);
    if (!file)
        return "<missing>";
    // An empty member gives an empty string, as a read of 0 bytes matches its size.
    std::string bytes(size_t(file->GetSize()), '\0');
    const int got = file->Read(bytes.data(), int(bytes.size()));
    file->Close();
    return got == int(bytes.size()) ? bytes : "<short>";
}

} // namespace archive_test
