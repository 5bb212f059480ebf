#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of a movie as the decoder reads them: the engine's own files
// stand behind it, so a movie is found wherever the game's resources are.
// Called on the thread that drives the decoder.
class MovieFile {
public:
    virtual ~MovieFile() = default;
    // Up to `size` bytes; 0 at the end, negative on a read error.
    virtual int Read(void* buffer, int size) = 0;
    // From the start; false when the position is outside the file.
    virtual bool Seek(int64_t position) = 0;
    virtual int64_t GetSize() = 0;
};

// A movie held in memory (tests, the tool, fuzzing). The bytes stay the caller's.
class MovieFileMemory : public MovieFile {
public:
    MovieFileMemory(const uint8_t* data, size_t size) : mpData(data), mSize(int64_t(size)) {}
    explicit MovieFileMemory(const std::vector<uint8_t>& bytes) : MovieFileMemory(bytes.data(), bytes.size()) {}
    int Read(void* buffer, int size) override;
    bool Seek(int64_t position) override;
    int64_t GetSize() override { return mSize; }

private:
    const uint8_t* mpData;
    int64_t mSize;
    int64_t mPosition = 0;
};
