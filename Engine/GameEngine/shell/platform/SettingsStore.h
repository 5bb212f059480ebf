#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/text/String.h"
#include "core/text/Symbol.h"

class PropertySet;

// The engine's settings in place of the registry: text values addressed by a
// key path below "Software\Corvane Games\" and a value name, kept in one
// property-set file (by default "settings.prop" under
// $XDG_CONFIG_HOME/Corvane Games/). Key paths and value names are keys, never
// paths: each pair becomes one Symbol, so no name can reach the disk, and
// names match ignoring ASCII case as registry names do.
//
// The file is read once, at the first access. Each write commits at once:
// the new file is made in memory, read back through the engine's reader,
// written beside the old one, read back again and only then renamed over it,
// so a failure at any step leaves the old file as it was. A write merges into
// what the file holds when another process changed it since. A damaged file
// is copied to "<file>.bak" before it is first replaced. A write that fails
// says so on the console, once until a write succeeds again.
//
// Main thread only.
class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.prop";
    static constexpr const char* kFolderName = "Corvane Games";
    static constexpr const char* kRootKey = "Software\\Corvane Games";
    // A stored text this long or longer reads as absent, and is not written.
    static constexpr size_t kMaxValueBytes = 1024;

    // The store of the file at `posixPath`; nothing is read yet.
    explicit SettingsStore(std::string posixPath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // `keyPath` starts with kRootKey (either separator, any case); the text
    // is what was written, up to its first zero byte. False (out unchanged)
    // when the key path lies elsewhere, the value is absent or too long.
    bool Read(const String& keyPath, const String& valueName, String& out);
    // False when the key path lies elsewhere, the text is too long or the
    // file cannot be written; the stored value is then unchanged.
    bool Write(const String& keyPath, const String& valueName, const String& text);

    const std::string& GetPath() const { return mPath; }

    // The Symbol a pair is stored under: the key path's components below the
    // root and the value name, each with "%" and "\" written as "%25" and
    // "%5C", joined by "\" ("Velmora\Language"). False outside the root.
    static bool MakeKey(const String& keyPath, const String& valueName, Symbol& out);
    static bool MakeKeyText(const String& keyPath, const String& valueName, String& out);

    // The process's store, made at the first call; null when no configuration
    // folder can be found.
    static SettingsStore* GetProcessStore();
    // Forgets the process's store; the next call finds the folder again (tests).
    static void ResetProcessStore();

private:
    // Identity of the file as last read or written; another process's
    // replacement changes it.
    struct FileStamp {
        bool mbExists = false;
        uint64_t mDevice = 0;
        uint64_t mInode = 0;
        int64_t mSize = 0;
        int64_t mModified = 0;
        bool operator==(const FileStamp&) const = default;
    };
    enum class ReadResult { Missing, Read, Damaged };

    void EnsureLoaded();
    // Reads the file into `into` (emptied first).
    ReadResult ReadFile(PropertySet& into, FileStamp& stamp);
    FileStamp StampFile() const;
    // The one replacing write; `values` becomes the store on success.
    bool Commit(std::unique_ptr<PropertySet> values);
    // The first failed write after a good one prints its line; the rest are
    // silent.
    void ReportFailure(const std::string& line);
    void ReportFolderUnwritable();

    std::string mPath;
    std::unique_ptr<PropertySet> mpValues;
    FileStamp mStamp;
    bool mbLoaded = false;
    bool mbBackupPending = false;
    bool mbFailureReported = false;
};

// The registry routines over the process's store (false without one).
bool RegistryReadString(const String& keyPath, const String& valueName, String& out);
bool RegistryWriteString(const String& keyPath, const String& valueName, const String& text);
