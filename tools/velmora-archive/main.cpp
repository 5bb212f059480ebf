// velmora-archive: list, print, extract and create "kvarch" archives through the engine's
// reader and writer. Errors: one line on stderr, exit status 1, nothing half-written.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/console/PlatformDebugOutput.h"
#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "Platform/PosixFileSystem.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-archive: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    return Fail("usage: velmora-archive list ARCHIVE | cat ARCHIVE NAME | extract ARCHIVE OUTDIR | "
                "create [--version N] [--chunk-size BYTES] [--compress] [--encrypt] FOLDER ARCHIVE");
}

bool OpenArchive(KVArchive& archive, const std::string& path, std::string& error)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot open archive \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    archive.Open(String(path));
    if (!archive.IsLoaded()) {
        error = "archive \"" + path + "\" is damaged, truncated or enciphered with another key";
        return false;
    }
    return true;
}

bool ReadMember(KVArchive& archive, const std::string& name, std::string& out, std::string& error)
{
    FileInterface* file = archive.OpenFile(String(name), FileInterface::eModeRead);
    if (!file) {
        error = "no member \"" + name + "\"";
        return false;
    }
    out.assign(size_t(std::max(file->GetSize(), 0)), '\0');
    const int got = out.empty() ? 0 : file->Read(out.data(), int(out.size()));
    file->Close();
    if (got != int(out.size())) {
        error = "member \"" + name + "\" cannot be read (damaged data)";
        return false;
    }
    return true;
}

// A member name stays inside OUTDIR only as a plain file name.
bool IsContainedName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".partial";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int List(const std::string& path)
{
    KVArchive archive;
    std::string error;
    if (!OpenArchive(archive, path, error))
        return Fail(error);
    std::string text;
    for (const auto& [name, info] : archive.GetFileTable())
        text += std::to_string(info.mSize) + "\t" + name + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int Cat(const std::string& path, const std::string& name)
{
    KVArchive archive;
    std::string error, bytes;
    if (!OpenArchive(archive, path, error) || !ReadMember(archive, name, bytes, error))
        return Fail(error);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write to standard output");
}

int Extract(const std::string& path, const std::string& outDir)
{
    KVArchive archive;
    std::string error;
    if (!OpenArchive(archive, path, error))
        return Fail(error);
    // Everything is read and checked before the first file is written.
    std::vector<std::pair<std::string, std::string>> members;
    std::set<std::string> seen;
    for (const auto& entry : archive.GetFileTable()) {
        if (!seen.insert(entry.first).second)
            continue;
        if (!IsContainedName(entry.first))
            return Fail("member name \"" + entry.first + "\" would leave " + outDir);
        std::string bytes;
        if (!ReadMember(archive, entry.first, bytes, error))
            return Fail(error);
        members.emplace_back(entry.first, std::move(bytes));
    }
    ::mkdir(outDir.c_str(), 0777);
    std::vector<std::string> written;
    for (const auto& [name, bytes] : members) {
        const std::string target = outDir + "/" + name;
        if (!WriteWhole(target, bytes)) {
            for (const std::string& w : written)
                std::remove(w.c_str());
            return Fail("cannot write \"" + target + "\": " + std::strerror(errno));
        }
        written.push_back(target);
    }
    return 0;
}

bool ParseInt(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    return errno == 0 && end && *end == '\0' && end != text && out >= low && out <= high;
}

int Create(int argc, char** argv)
{
    long version = 9, chunkBytes = 64 * 1024;
    bool compress = false, encrypt = false;
    int i = 2;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string option = argv[i];
        if (option == "--compress") {
            compress = true;
        } else if (option == "--encrypt") {
            encrypt = true;
        } else if (option == "--version" && i + 1 < argc) {
            if (!ParseInt(argv[++i], 1, 9, version))
                return Fail("--version takes a number from 1 to 9");
        } else if (option == "--chunk-size" && i + 1 < argc) {
            if (!ParseInt(argv[++i], 1024, KVArchive::kSharedBufferSize, chunkBytes) || chunkBytes % 1024 != 0)
                return Fail("--chunk-size takes a multiple of 1024 bytes up to 2097152");
        } else {
            return Usage();
        }
    }
    if (argc - i != 2)
        return Usage();
    std::string folder = argv[i];
    const std::string target = argv[i + 1];
    if (compress && version < 3)
        return Fail("a compressed archive needs version 3 or later");
    if (!compress && chunkBytes != 64 * 1024 && version < 7)
        return Fail("a chunk size needs version 7 or later");
    if (compress && chunkBytes != 64 * 1024 && version < 7)
        return Fail("a chunk size other than 65536 needs version 7 or later");
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return Fail("cannot read folder \"" + folder + "\": " + std::strerror(errno));
    std::set<std::string> files;
    while (dirent* e = ::readdir(dir)) {
        const std::string full = folder + "/" + e->d_name;
        struct stat st {};
        if (e->d_name[0] != '.' && ::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.insert(full);
    }
    ::closedir(dir);

    // The writer opens queued files through the mounted directory of their folder.
    FileSysBase fileSys;
    DirectoryPosix source;
    source.Init(String(PosixFileSystem::ToEngineFolder(folder)), false, 0);
    fileSys.AddDirectory(&source, false);
    KVArchive archive;
    archive.SetName(String(target));
    archive.SetVersion(int(version));
    archive.SetDataMode(compress ? 2 : 1);
    archive.SetChunkSizeKB(int(chunkBytes / 1024));
    archive.SetEnciphered(encrypt);
    archive.SetSaveGameSizeLimit(0);
    std::set<std::string> names;
    for (const std::string& file : files) {
        std::string bare = file.substr(file.rfind('/') + 1);
        for (char& c : bare)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (!names.insert(bare).second)
            return Fail("two files fold to the member name \"" + bare + "\"");
        if (!archive.QueueFile(String(file), String(folder + "/"), false))
            return Fail("cannot queue \"" + file + "\"");
    }
    if (encrypt) {
        Blowfish probe;
        if (!probe.Initialize())
            return Fail("--encrypt needs the cipher key (VELMORA_KEY_FILE)");
    }
    if (!archive.BuildFromQueue(nullptr) || archive.GetFileTable().size() != files.size())
        return Fail("cannot write archive \"" + target + "\"");
    return 0;
}

} // namespace

void Silent(const char*) {}

int main(int argc, char** argv)
{
    // Errors reach the user as one line of our own; engine diagnostics stay quiet.
    Thread::RecordMainThread();
    SetPlatformDebugSink(&Silent);
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    if (command == "list" && argc == 3)
        return List(argv[2]);
    if (command == "cat" && argc == 4)
        return Cat(argv[2], argv[3]);
    if (command == "extract" && argc == 4)
        return Extract(argv[2], argv[3]);
    if (command == "create")
        return Create(argc, argv);
    return Usage();
}
