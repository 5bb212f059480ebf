#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/codec/Blowfish.h"
#include "core/seams/ShellSeam.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysMounts.h"

class FileInterface;
class FilePosix;
class HuffmanTree;
class JobSet;

// One-call raw deflate (window bits -15) over zlib; Z_OK and the produced length on success.
int DeflateRaw(void* destination, uint32_t* destinationLength, const void* source, uint32_t sourceLength, int level);

// A mounted "kvarch" archive: header and table in memory, members served as read-only files.
class KVArchive : public FileSys_Directory {
public:
    struct FileInfo {
        int mOffset = 0;
        int mSize = 0;
    };
    struct FileInfoCompare {
        bool operator()(const FileInfo& a, const FileInfo& b) const { return a.mOffset < b.mOffset; }
    };
    // Ordered by name (byte order); equal names keep table order.
    using FileTable = std::multimap<std::string, FileInfo>;

    static constexpr int kSharedBufferSize = 0x200000;
    static constexpr int kMaxCacheEntries = 8;
    static constexpr int kDefaultSaveGameSizeLimit = ShellSeam::kDefaultSaveGameSizeLimit;
    // Why the last header read refused the file.
    enum RejectCause { eNotRejected, eRejectedDamaged, eRejectedNoKey, eRejectedCrc };

    KVArchive();
    ~KVArchive() override;
    // The mounting that opens "*.kvarch" files found by directories as
    // archives (zip files as the stand-in does), for FileSysMounts.
    static FileSysMounts& GetMounts();

    void Open(const String& path);
    // Reads header and table from the file's position; false (and no files) for a rejected archive.
    bool ReadHeader(FileInterface* file);

    int SeekData(int position, int origin);
    int ReadData(void* buffer, int count);
    bool PrefetchAt(int position, int size, int priority);

    void Lock() { mLock.lock(); }
    void Unlock() { mLock.unlock(); }
    void SetParent(KVArchive* parent) { mpParent = parent; }
    KVArchive* GetParent() const { return mpParent; }
    void ClearFileTable() { mFiles.clear(); }
    void SetGlobal(bool global) { mbGlobal = global; }
    bool IsGlobal() const { return mbGlobal; }
    void DumpContents();
    static void ReleaseAll();
    // Closes (FileInterface::Close) the file of every archive whose path holds
    // "user.kvarch" (any case) and that is not in memory; the handles stay, and
    // reads fail until the archive is reopened.
    static void CloseUserArchiveFiles();
    // Deletes the "global" directory that InitGlobalArchives kept for want of
    // an owner (ReleaseAll does it too).
    static void DeleteUnownedGlobalDirectory();

    // While started, every member this archive opens is written to the log by
    // the name asked for, one per line. The log is "<bare archive name without
    // extension>_<n>.txt" in file-system location 4, n counting the logs this
    // archive started. False (and no log) when location 4 cannot create it.
    bool StartAccessLog();
    void StopAccessLog();
    bool IsAccessLogOpen() const { return mpAccessLog != nullptr; }

    // Writer.
    bool WriteHeader(FileInterface* out);
    bool WriteArchive(FileInterface* source, void (*progress)(float));
    bool RemoveFile(const String& name);
    bool CommitQueuedChanges(std::map<String, String> changes);
    bool QueueFile(const String& path, const String& folder, bool allowDuplicate);
    bool QueueOpenFile(FileInterface* file, bool allowDuplicate);
    bool BuildFromQueue(void (*progress)(float));
    bool RebuildWithout(const std::set<String>& excluded);
    // The padding limit of the user archive: the "Save Game Size" preference
    // (ShellSeam), 0x300000 without an engine. An archive may override it (a
    // negative limit: the preference again; 0: no padding).
    static int GetSaveGameSizeLimit();
    void SetSaveGameSizeLimit(int limit) { mSaveGameSizeLimit = limit; }

    // New-archive settings (before BuildFromQueue).
    void SetVersion(int version) { mVersion = version; }
    void SetDataMode(int mode) { mDataMode = mode; }
    void SetChunkSizeKB(int kb) { mChunkSizeKB = kb; }
    void SetEnciphered(bool enciphered) { mbEnciphered = enciphered; }
    void SetName(const String& name) { mName = name; }
    // The Symbol table the header carries (none: null), for the Huffman-coded
    // names of the resources inside.
    void SetSymbolTable(std::unique_ptr<HuffmanTree> table);

    // Directory interface.
    String GetPath() const override;
    bool MakeCurrent() override { return true; }
    FileSys_Directory* CreateSubdirectory(const String&) override { return nullptr; }
    void AddChild(FileSys_Directory* child, bool atFront) override;
    void AddChildSorted(FileSys_Directory* child) override;
    FileSys_Directory* FindDirectoryByPath(const String& path) override;
    std::set<String> GetSubdirectoryNames() const override { return {}; }
    void Reopen() override;
    bool ExistFile(const String& name) override;
    FileInterface* OpenFile(const String& name, int mode) override;
    bool CloseFile(FileInterface* file) override;
    bool FindMember(const String& name, FileInfo* out);
    bool GetFileInfo(const String& name, FileSys_Directory::FileInfo* out) override;
    bool PrefetchFile(const String& name, int priority) override;
    bool CopyFile(const String& name, FileSys_Directory* target) override;
    bool MoveFile(const String& name, FileSys_Directory* target) override;
    bool DeleteFile(const String& name) override;
    String FindFirstEntry(const String&) override;
    String FindNextEntry(const String&) override;
    String FindFirstFile(const String& pattern) override;
    String FindNextFile(const String& pattern) override;
    int GetFileAccess(const String& name) override;
    bool SetFileAccess(const String& name, int bits) override;
    void GetFilePaths(std::map<String, String>& out, const String& pattern) override;
    void GetFiles(std::set<String>& out, const String& pattern) override;
    FileSys_Directory* FindDirectoryContaining(const String& name) override;
    bool CompleteName(String& name) override;
    void EndSearch() override;

    // Read-only views.
    const FileTable& GetFileTable() const { return mFiles; }
    const std::set<String>& GetFolders() const { return mFolders; }
    const String& GetName() const { return mName; }
    int GetVersion() const { return mVersion; }
    int GetDataMode() const { return mDataMode; }
    int GetDataBase() const { return mDataBase; }
    int GetDataSize() const { return mDataSize; }
    int GetChunkSizeKB() const { return mChunkSizeKB; }
    bool IsEnciphered() const { return mbEnciphered; }
    bool IsChunked() const { return mDataMode == 2; }
    // True once a header and table were read (or written) and accepted.
    bool IsLoaded() const { return mbLoaded; }
    RejectCause GetRejectCause() const { return mRejectCause; }
    const std::string& GetRejectReason() const { return mRejectReason; }
    bool HasDebugStrings() const { return !mbDebugStringsStripped; }
    bool HasMemberBlocks() const { return !mbMemberBlocksStripped; }
    HuffmanTree* GetSymbolTable() const { return mpSymbolTable.get(); }
    const std::vector<uint32_t>& GetChunkSizes() const { return mChunkSizes; }
    int GetCacheEntryCount() const { return int(mCache.size()); }
    bool IsChunkCached(int chunk) const;
    FileInterface* GetArchiveFile() const { return mpFile; }
    static int GetArchiveCount();

    // Wildcard match as the directories use it (case-insensitive).
    static bool Matches(const String& lowerPattern, const std::string& name);

private:
    struct CacheEntry {
        std::unique_ptr<unsigned char[]> mData;
        int mChunk = -1;
    };
    struct QueuedFile {
        String mPath;
        int mFolder = -1;
        FileInterface* mpFile = nullptr;
    };
    struct Header {
        int mVersion = 9;
        bool mbEnciphered = false;
        int mReservedA = 2;
        int mDataMode = 1;
        int mDataSize = 0;
        int mReservedC = 0;
        bool mbDebugStringsStripped = false;
        bool mbMemberBlocksStripped = false;
        int mChunkSizeKB = 64;
        std::vector<uint32_t> mChunkSizes;
    };
    // Header and table as read from a file, before the archive takes them.
    struct Contents {
        Header mHeader;
        std::unique_ptr<HuffmanTree> mpSymbolTable;
        std::set<String> mFolders;
        FileTable mFiles;
        int mDataBase = 0;
        std::vector<unsigned char> mPlainTable; // deciphered and inflated
    };

    void Reset();
    // Prints the refusal line and remembers its cause.
    void Reject(const char* why, RejectCause cause = eRejectedDamaged);
    // Reads header and table from the file's position into out and checks them
    // against the file; a rejected file gets its one console line. Changes
    // nothing in the archive, so it also reads back what the writer wrote.
    bool ParseArchive(FileInterface* file, Contents& out);
    bool ParseTable(const unsigned char* table, uint32_t size, Contents& out);
    bool ValidateLayout(const Contents& contents, int64_t fileSize);
    void ComputeChunkStarts();
    void FindParent();
    void SetupChunking();
    const FileInfo* ChooseNearest(const std::string& key, int current) const;
    int ChunkFilePosition(int chunk) const;
    int ReadChunked(void* buffer, int count);
    CacheEntry* TakeCacheEntry(int chunk);
    void DropCache();
    String BareName() const;
    bool OpenArchiveFile(bool report);
    void CloseArchiveFile();
    void LogAccess(const String& name);

    // Writer helpers.
    bool BuildTable(std::vector<unsigned char>& table) const;
    bool CopyBytes(FileInterface* from, FileInterface* to, int64_t count);
    bool WriteChunks(FileInterface* out, FileInterface* source, std::vector<uint32_t>& chunkSizes,
                     void (*progress)(float));
    bool AddQueuedFile(QueuedFile& file, FileInterface* dataOut, FileTable& table);
    bool ReplaceArchive(FileInterface* data, const FileTable& table, const std::vector<uint32_t>& chunkSizes,
                        void (*progress)(float));
    // The rewritten file's header, table and data, read through the reader,
    // against what the archive meant to write (data from dataStart on).
    bool ReadsBackAsWritten(FileInterface& written, FileInterface* data, int dataStart, int64_t dataBytes,
                            int64_t fileSize);
    FilePosix* OpenScratch() const;
    // Takes raw and deletes it.
    bool ReplaceFromRawData(bool ok, FileInterface* raw, const FileTable& table, void (*progress)(float),
                            const char* failure);

    bool mbEnciphered = false;
    bool mbGlobal = false;
    bool mbLoaded = false;
    RejectCause mRejectCause = eNotRejected;
    std::string mRejectReason;
    String mName;
    KVArchive* mpParent = nullptr;
    std::set<String> mFolders;
    FileTable mFiles;
    int mDataBase = 0;
    int mDataSize = 0;
    int mVersion = 9;
    int mReservedA = 2;
    int mDataMode = 1;
    int mReservedB = 0;
    int mReservedC = 0;
    bool mbMemberBlocksStripped = false;
    bool mbDebugStringsStripped = false;
    int mChunkSizeKB = 64;
    std::vector<uint32_t> mChunkSizes;
    std::vector<int64_t> mChunkStarts; // file-relative start of each stored chunk
    int mDataPosition = 0;
    std::unique_ptr<HuffmanTree> mpSymbolTable;
    // Search cursor.
    KVArchive* mpSearchArchive = nullptr;
    FileTable::const_iterator mSearchIt;
    FileInterface* mpFile = nullptr;
    bool mbOwnsFile = false;
    std::vector<unsigned char> mMemoryCopy;
    Blowfish mCipher;
    std::recursive_mutex mLock;
    std::vector<QueuedFile> mQueue;
    std::set<Symbol> mQueuedPaths;
    std::vector<String> mFolderList;
    JobSet* mpJobSet = nullptr;
    // Chunk cache: least recently used first.
    std::vector<CacheEntry*> mCache;
    std::vector<std::unique_ptr<CacheEntry>> mCacheStore;
    std::vector<CacheEntry*> mChunkSlots;
    int mSaveGameSizeLimit = -1;
    FileInterface* mpAccessLog = nullptr;
    int mAccessLogCount = 0;
};

// Opens the "global*.kvarch" archives under path + "global\"; answers how many
// were found. When some were, their "global" directory stays at the front of
// the search list and is handed to `owner` (the engine passes its owned-object
// list, which deletes it at shutdown); without an owner KVArchive::ReleaseAll
// deletes it with the global archives. When none were, it is deleted at once.
int InitGlobalArchives(const String& path, void (*owner)(FileSys_Directory* directory) = nullptr);
