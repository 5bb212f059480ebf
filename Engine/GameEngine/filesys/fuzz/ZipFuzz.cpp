// Mounts arbitrary bytes as a zip directory and reads, seeks and re-reads every entry.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "core/thread/Thread.h"
#include "filesys/DirectoryZip.h"
#include "filesys/FileInterface.h"
#include "filesys/FileInterface_MemBuffer.h"

namespace {

// 16 MiB of unpacked data per input. A small zip can inflate to a huge size, and without a limit
// one input could hold up the run.
constexpr int kReadBudget = 16 << 20;

// Holds the input as its one file, "fuzz.zip".
class MemoryFolder : public FileSys_Directory {
public:
    // The folder keeps only a reference to the bytes, so the vector must outlive it.
    explicit MemoryFolder(std::vector<unsigned char>& bytes) : mBytes(bytes) { Init("mem\\", false, 0); }
    bool MakeCurrent() override { return true; }
    FileSys_Directory* CreateSubdirectory(const String&) override { return nullptr; }
    FileSys_Directory* FindDirectoryByPath(const String&) override { return nullptr; }
    // Compared in lower case, so "FUZZ.ZIP" is found as well.
    bool ExistFile(const String& name) override { return String(name).ToLower() == String("fuzz.zip"); }
    FileInterface* OpenFile(const String& name, int mode) override
    {
        if (mode != FileInterface::eModeRead || !ExistFile(name))
            return nullptr;
        // Each open gets a new memory file over the same bytes, so several handles on the zip do
        // not disturb each other's position.
        auto* file = new FileInterface_MemBuffer;
        file->SetBuffer(mBytes.data(), int(mBytes.size()), 0, false);
        return file;
    }
    bool CopyFile(const String&, FileSys_Directory*) override { return false; }
    bool MoveFile(const String&, FileSys_Directory*) override { return false; }
    bool DeleteFile(const String&) override { return false; }
    String FindFirstEntry(const String&) override { return String(); }
    String FindNextEntry(const String&) override { return String(); }
    String FindFirstFile(const String&) override { return String(); }
    String FindNextFile(const String&) override { return String(); }
    int GetFileAccess(const String&) override { return 2; }
    bool SetFileAccess(const String&, int) override { return false; }

private:
    std::vector<unsigned char>& mBytes;
};

} // namespace

// The console then drops its lines quietly instead of warning about the thread.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The order of these three matters: locals are destroyed in reverse, so the zip goes first,
    // then the folder it opens its file from, then the bytes.
    std::vector<unsigned char> bytes(data, data + size);
    MemoryFolder folder(bytes);
    DirectoryZip zip(&folder);
    zip.Open("fuzz.zip");
    std::set<String> names;
    zip.GetFiles(names, "*");
    // Looks every match up as a directory path while the search is still under way, which runs the
    // lookup on names taken from the input.
    for (String n = zip.FindFirstFile("*.?"); !n.empty(); n = zip.FindNextFile("*.?"))
        zip.FindDirectoryByPath(n);

    int budget = kReadBudget;
    std::vector<unsigned char> out(65536);
    for (const String& name : names) {
        FileInterface* file = zip.OpenFile(name, FileInterface::eModeRead);
        if (!file)
            continue;
        const int length = file->GetSize();
        int n;
        // The budget is tested before each read, so the last one may overshoot: with 1 byte left,
        // a full 65,536-byte read leaves -65,535.
        while (budget > 0 && (n = file->Read(out.data(), int(out.size()))) > 0)
            budget -= n;
        // Seeking back inflates from the start again: it counts against the budget too.
        if (budget > length) {
            // The whole length is charged, although the seek goes only halfway. A 3 MiB entry read
            // in full as the first one takes the budget from 16 to 13 MiB, and this step takes it
            // to 10.
            budget -= length;
            file->Seek(length / 2, 0);
            file->Read(out.data(), 17);
            file->Seek(5, 2);
            file->Read(out.data(), 5);
        }
        // Closed before the budget check, so that leaving the loop early leaves no file open.
        zip.CloseFile(file);
        if (budget <= 0)
            break;
    }
    return 0;
}
