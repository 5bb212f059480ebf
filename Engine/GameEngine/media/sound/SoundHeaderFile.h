#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/text/String.h"

class MetaClassDescription;

// Files that are a header object's meta stream followed by raw data that is
// read by position ("vox" packets, "aud" Ogg Vorbis). The engine's stream
// writer enciphers in blocks, and a reader that runs on into the data would
// transform the stream's last partial block with it; so the header is kept
// as a plain meta stream, which every reader takes, and the data follows it
// untouched.
namespace SoundHeaderFile {

// The file's bytes; false when the object does not serialize.
bool Build(void* object, MetaClassDescription* type, const uint8_t* data, size_t size, std::vector<uint8_t>* out);

// Builds and writes them in place of the file at the engine path `name` (a
// replacing write: a failure keeps the old file).
bool Write(const String& name, void* object, MetaClassDescription* type, const uint8_t* data, size_t size);

} // namespace SoundHeaderFile
