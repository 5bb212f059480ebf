#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text/String.h"
#include "services/saves/SaveGame.h"

class FileInterface;
class FileMemory;
class FileSys_Directory;
class PropertySet;

// A save file read whole, through the engine's reader, before anything uses
// it: the restore, the check of a freshly written save and velmora-save.
struct SaveFileContents {
    struct StoredSet {
        String mName;
        bool mbAdditional = false;
        // Read with an empty parent list; owned.
        std::shared_ptr<PropertySet> mpSet;
    };

    SaveGame mRecord;
    std::vector<StoredSet> mSets;
    // The image stream's place in the file; 0 without an image.
    uint32_t mImageOffset = 0;
    uint32_t mImageSize = 0;
};

namespace save_file {

// Save files larger than this are refused unread (a save of hundreds of
// agents and sets with its image is well under a megabyte).
constexpr int64_t kMaxSaveFileSize = 64 * 1024 * 1024;

// The whole file `name` of that folder into memory; false (with the cause
// in `error`) when it cannot be opened or read, is too large, or does not
// begin as a meta stream: the size and the first bytes are judged before
// the rest is read.
bool ReadWholeFile(FileSys_Directory& folder, const String& name, std::vector<uint8_t>& out, std::string& error);
// The bytes as a memory file positioned at its start.
std::unique_ptr<FileMemory> MemoryFileOf(const uint8_t* data, size_t size, const String& name);

// Parses a save file's bytes: the image trailer when there is one (its
// offset inside the file, past the header), then the meta stream before it,
// the record, each stored set and the reserved bytes. False, with the cause
// in `error`, when any part is missing, damaged or out of bounds.
bool Parse(const std::vector<uint8_t>& bytes, const String& name, SaveFileContents& out, std::string& error);

// The image stream's bytes inside a save file's bytes, when the trailer is
// sound; false otherwise.
bool FindImage(const std::vector<uint8_t>& bytes, uint32_t& offset, uint32_t& size);

} // namespace save_file
