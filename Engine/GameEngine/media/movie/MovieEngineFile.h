#pragma once

#include "core/text/String.h"
#include "Platform/video/MovieFile.h"

class FileInterface;

// A movie read through the engine's file system, so a movie is found in the
// resource directories and archives like any other file.
class MovieEngineFile : public MovieFile {
public:
    MovieEngineFile() = default;
    ~MovieEngineFile() override { Close(); }
    MovieEngineFile(const MovieEngineFile&) = delete;
    MovieEngineFile& operator=(const MovieEngineFile&) = delete;

    // `path` as the file system completed it; false when it does not open.
    bool Open(const String& path);
    void Close();

    int Read(void* buffer, int size) override;
    bool Seek(int64_t position) override;
    int64_t GetSize() override;

private:
    FileInterface* mpFile = nullptr;
};
