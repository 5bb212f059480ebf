// velmora-archive: list, print, extract and create "kvarch" archives through the engine's
// reader and writer. Errors: one line on stderr naming the cause, exit status 1,
// nothing half-written, and no file that was there before removed or replaced
// (extract replaces existing files only with --force).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/ToolSupport.h"
#include "core/checksum/CRC32.h"
#include "core/thread/Thread.h"
#include "filesys/DirectoryPosix.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "filesys/KVArchive.h"
#include "Platform/os/DiskFile.h"
#include "Platform/os/PosixFileSystem.h"

namespace {

// Returns the exit status as well as printing, so a command can end with a single return. The
// message carries no newline of its own; one is added here.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-archive: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    return Fail("usage: velmora-archive list ARCHIVE | cat ARCHIVE NAME | extract [--force] ARCHIVE OUTDIR | "
                "create [--version N] [--chunk-size BYTES] [--compress] [--encrypt] FOLDER ARCHIVE");
}

// 1 MiB is the most a member read or a read-back holds at once, whatever the size of the member.
constexpr int kPiece = 1 << 20;

// Each path that returns false sets error first. list passes needData as false, so an archive
// whose table loads can be listed without the key even if its members are enciphered; cat and
// extract pass true and are stopped here, before they read a member.
bool OpenArchive(KVArchive& archive, const std::string& path, bool needData, std::string& error)
{
    struct stat st {};
    // A path that does not exist is reported here, with errno still fresh from stat.
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot open archive \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    {
        // Opened once by itself, so that a file that cannot be read is named for what it is.
        DiskFile probe;
        if (!probe.Open(path, DiskFile::eModeRead)) {
            error = "cannot read archive \"" + path + "\": " + tool_support::LastFileErrorCause();
            return false;
        }
    }
    // The outcome is asked for afterwards: IsLoaded tells whether the table was accepted, and the
    // reject cause picks the message.
    archive.Open(String(path));
    if (!archive.IsLoaded()) {
        switch (archive.GetRejectCause()) {
        case KVArchive::eRejectedNoKey:
            error = "cannot read archive \"" + path + "\" without the cipher key: " + tool_support::CipherKeyProblem();
            break;
        case KVArchive::eRejectedCrc:
            error = "archive \"" + path + "\" fails its table check: it is damaged or enciphered with another key";
            break;
        case KVArchive::eRejectedDamaged:
            error = "archive \"" + path + "\" is damaged: " + archive.GetRejectReason();
            break;
        default: error = "cannot open archive \"" + path + "\""; break;
        }
        return false;
    }
    // An empty string means there is nothing to complain of, either because no key is needed or
    // because the key is usable.
    const std::string keyProblem = needData && archive.IsEnciphered() ? tool_support::CipherKeyProblem() : "";
    if (!keyProblem.empty()) {
        error = "cannot read archive \"" + path + "\" without the cipher key: " + keyProblem;
        return false;
    }
    return true;
}

// Reads a member piece by piece: memory follows the bytes that really come out,
// never the size the table claims.
bool ReadMember(KVArchive& archive, const std::string& name, const std::function<bool(const char*, int)>& sink,
                std::string& error)
{
    FileInterface* file = archive.OpenFile(String(name), FileInterface::eModeRead);
    if (!file) {
        error = "no member \"" + name + "\"";
        return false;
    }
    // The buffer has at least one byte and at most kPiece. A member of 2621440 bytes passes
    // through in steps of 1048576, 1048576 and 524288. With a size of zero the loop does not run,
    // and the result is success with no call to sink.
    std::vector<char> piece(size_t(std::clamp(file->GetSize(), 1, kPiece)));
    bool ok = true;
    for (int left = std::max(file->GetSize(), 0); ok && left > 0;) {
        const int step = std::min(left, int(piece.size()));
        // A short read counts as damage. When sink is what refuses, error is left empty on
        // purpose: only the caller knows what its sink was doing, and ExtractMember takes the
        // empty text as its cue to word the message itself.
        ok = file->Read(piece.data(), step) == step;
        if (!ok)
            error = "member \"" + name + "\" cannot be read (damaged data)";
        else if (!(ok = sink(piece.data(), step)))
            error.clear();
        left -= step;
    }
    // The loop ends through its condition and not by a return, so the member is closed after a
    // failure too.
    file->Close();
    return ok;
}

// Collects the whole member in memory for callers that must not act on part of it. After a failure
// out may still hold the pieces that arrived before it.
bool ReadMember(KVArchive& archive, const std::string& name, std::string& out, std::string& error)
{
    out.clear();
    return ReadMember(
        archive, name,
        [&](const char* bytes, int n) {
            out.append(bytes, size_t(n));
            return true;
        },
        error);
}

// A member name stays inside OUTDIR only as a plain file name.
bool IsContainedName(const std::string& name)
{
    // A zero byte is refused because the system calls take C strings: a name made of "a", a zero
    // byte and "b" would be checked in full but opened as "a". Backslashes are refused along with
    // slashes, so neither kind of separator gets through.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// One line for each table entry, with size and name parted by a tab. Only the table is used; no
// member is opened.
int List(const std::string& path)
{
    KVArchive archive;
    std::string error;
    if (!OpenArchive(archive, path, false, error))
        return Fail(error);
    std::string text;
    for (const auto& [name, info] : archive.GetFileTable())
        text += std::to_string(info.mSize) + "\t" + name + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// The member is read to its end before the first byte is printed, so a damaged one gives an error
// and no partial output.
int Cat(const std::string& path, const std::string& name)
{
    KVArchive archive;
    std::string error, bytes;
    if (!OpenArchive(archive, path, true, error) || !ReadMember(archive, name, bytes, error))
        return Fail(error);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Output may still sit in the stdio buffer after fwrite, so a full disk or a closed pipe may
    // show only at this flush.
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write to standard output");
}

// Writes one member to target through a replacing write that reads its bytes back.
bool ExtractMember(KVArchive& archive, const std::string& name, const std::string& target, std::string& error)
{
    DiskFile out;
    if (!out.Open(target, DiskFile::eModeWrite)) {
        error = "cannot write \"" + target + "\": " + tool_support::LastFileErrorCause();
        return false;
    }
    // The checksum and length are taken from the bytes on their way to the file, to be compared
    // with what is read back from it below.
    uint32_t crc = 0;
    int64_t size = 0;
    const bool read = ReadMember(
        archive, name,
        [&](const char* bytes, int n) {
            crc = CRC32(crc, bytes, size_t(n));
            size += n;
            return out.Write(bytes, n) == n;
        },
        error);
    // An empty error means the sink stopped the copy, that is, a write to the target fell short.
    // The cause is put into the message before Abandon, so nothing done there can change it.
    if (!read) {
        if (error.empty())
            error = "cannot write \"" + target + "\": " + tool_support::LastFileErrorCause();
        out.Abandon();
        return false;
    }
    // The written file must give back the same bytes before it counts as done. A failed read ends
    // the loop just as the end of the file does, and then the total falls short of size and the
    // check fails.
    const bool committed = out.Close([&](DiskFile& written) {
        std::vector<char> piece(kPiece);
        uint32_t back = 0;
        int64_t total = 0;
        for (int64_t n; (n = written.Read(piece.data(), kPiece)) > 0; total += n)
            back = CRC32(back, piece.data(), size_t(n));
        return total == size && back == crc;
    });
    if (!committed)
        error = "cannot write \"" + target + "\": " + tool_support::LastFileErrorCause();
    return committed;
}

// Works in two passes: the first only looks and fills plan, the second writes. Returning early is
// therefore harmless in the first pass, while a failure in the second has to undo what was made.
int Extract(const std::string& path, const std::string& outDir, bool force)
{
    KVArchive archive;
    std::string error;
    if (!OpenArchive(archive, path, true, error))
        return Fail(error);
    // Everything that could stop the extraction half-way is checked before the
    // first byte is written: names, and what already stands where a member goes.
    struct Planned {
        std::string name, target;
        // Remembered from the first pass, because once the member is written the disk no longer
        // tells whether a file stood there before.
        bool existed;
    };
    std::vector<Planned> plan;
    std::set<std::string> seen;
    struct stat st {};
    // lstat looks at a link itself, not at what it points to. An OUTDIR that is a symbolic link is
    // thus refused as not being a folder.
    const bool outDirExisted = ::lstat(outDir.c_str(), &st) == 0;
    if (outDirExisted && !S_ISDIR(st.st_mode))
        return Fail("\"" + outDir + "\" is not a folder");
    for (const auto& entry : archive.GetFileTable()) {
        // Members are fetched by name, so a second entry with the same name would only write the
        // same target again.
        if (!seen.insert(entry.first).second)
            continue;
        if (!IsContainedName(entry.first))
            return Fail("member name \"" + entry.first + "\" would leave " + outDir);
        const std::string target = outDir + "/" + entry.first;
        // A folder that is yet to be made cannot hold anything, so the lookup is skipped. A
        // symbolic link at the target is no plain file and is refused even with --force, so
        // nothing is written through it.
        const bool exists = outDirExisted && ::lstat(target.c_str(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode))
            return Fail("\"" + target + "\" is in the way (not a plain file); nothing was extracted");
        if (exists && !force)
            return Fail("\"" + target + "\" already exists (--force overwrites); nothing was extracted");
        plan.push_back(Planned{entry.first, target, exists});
    }
    // Made only after every name has passed, so a refused archive leaves no empty folder behind.
    // Just the last part of the path is created; its parent must exist.
    if (!outDirExisted && ::mkdir(outDir.c_str(), 0777) != 0)
        return Fail("cannot make folder \"" + outDir + "\": " + std::strerror(errno));
    // Files replaced under --force are not entered here. If a later member fails, those already
    // replaced keep their new contents and are not removed.
    std::vector<std::string> created;
    for (const Planned& p : plan) {
        if (!ExtractMember(archive, p.name, p.target, error)) {
            // Only what this run created goes; files that were there stay.
            for (const std::string& c : created)
                std::remove(c.c_str());
            // rmdir takes only an empty folder, so it has to follow the removal of the files.
            if (!outDirExisted)
                ::rmdir(outDir.c_str());
            return Fail(error);
        }
        if (!p.existed)
            created.push_back(p.target);
    }
    return 0;
}

// The whole text must be a decimal number within the bounds, both included. "64k" fails because
// parsing stops at the k, an empty text because nothing was parsed, and a number too big for long
// through errno, which strtol sets but does not clear. out is written even when the result is
// false.
bool ParseInt(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    return errno == 0 && end && *end == '\0' && end != text && out >= low && out <= high;
}

// Checks options, names, key and sources in turn, and leaves the target alone until
// BuildFromQueue.
int Create(int argc, char** argv)
{
    long version = 9, chunkBytes = 64 * 1024;
    bool compress = false, encrypt = false;
    int i = 2;
    // Options come first and end at the first argument without two dashes; exactly two arguments
    // must then be left. An option that lacks its value falls through to the usage line.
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
            // The writer is given the chunk size in units of 1024 bytes, so a size that is no
            // multiple could not be passed on exactly. The default of 65536 becomes 64.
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
    // Giving 65536 outright is the same as giving nothing, so it passes with older versions. With
    // --version 5 --compress the default is accepted, while --chunk-size 32768 is refused.
    if (!compress && chunkBytes != 64 * 1024 && version < 7)
        return Fail("a chunk size needs version 7 or later");
    if (compress && chunkBytes != 64 * 1024 && version < 7)
        return Fail("a chunk size other than 65536 needs version 7 or later");
    // Later paths add their own slash: "art//" becomes "art", and a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return Fail("cannot read folder \"" + folder + "\": " + std::strerror(errno));
    // A sorted set, because readdir promises no order: the same folder contents are queued in the
    // same order each time.
    std::set<std::string> files;
    while (dirent* e = ::readdir(dir)) {
        const std::string full = folder + "/" + e->d_name;
        struct stat st {};
        // Skips dot files, which also covers "." and "..", and does not go into subfolders. stat
        // follows links, so a link to a plain file is taken in as a file.
        if (e->d_name[0] != '.' && ::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.insert(full);
    }
    ::closedir(dir);

    // The writer opens queued files through the mounted directory of their folder.
    FileSysBase fileSys;
    DirectoryPosix source;
    // The directory is handed over by address, so it has to live until the build below has read
    // its sources.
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
        // Only A to Z are folded, without regard to the locale. "Readme.TXT" and "readme.txt" both
        // become "readme.txt", and the second one stops the run, since one member name cannot
        // stand for two files.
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
        const std::string keyProblem = tool_support::CipherKeyProblem();
        if (!keyProblem.empty())
            return Fail("--encrypt needs the cipher key: " + keyProblem);
    }
    // Every source must be readable before the old archive is touched.
    for (const std::string& file : files) {
        DiskFile probe;
        if (!probe.Open(file, DiskFile::eModeRead))
            return Fail("cannot read \"" + file + "\": " + tool_support::LastFileErrorCause());
    }
    // Clears what earlier calls left behind, so the message below does not blame an old error for
    // a new failure.
    PosixError::SetLast(0);
    // Success alone is not enough: the table must hold as many entries as there were files, so a
    // source that was dropped on the way is reported as a failure.
    if (!archive.BuildFromQueue(nullptr) || archive.GetFileTable().size() != files.size())
        return Fail("cannot write archive \"" + target + "\": " + tool_support::LastFileErrorCause() +
                    "; any archive that was there is unchanged");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Errors reach the user as one line of our own; engine diagnostics stay quiet.
    Thread::RecordMainThread();
    // Has to be a named object: it stays in force until main returns, whereas a temporary would be
    // gone at the end of this statement.
    tool_support::QuietEngineTraces quiet;
    if (!tool_support::ArmFaultsFromEnvironment())
        return Fail("VELMORA_FAULT names no fault");
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    // The argument count is part of each match, so a missing or extra argument ends at the usage
    // line. create is the exception, as it counts its own arguments after the options.
    if (command == "list" && argc == 3)
        return List(argv[2]);
    if (command == "cat" && argc == 4)
        return Cat(argv[2], argv[3]);
    if (command == "extract" && argc == 4)
        return Extract(argv[2], argv[3], false);
    if (command == "extract" && argc == 5 && std::strcmp(argv[2], "--force") == 0)
        return Extract(argv[3], argv[4], true);
    if (command == "create")
        return Create(argc, argv);
    return Usage();
}
