#pragma once

#include <cstdint>

class MetaClassDescription;

// A ring of recent text lines inside one fixed block. Each line is a 20-byte
// header (five 32-bit fields) followed by its characters and a zero byte; the
// header keeps 32-bit fields so a 2048-byte block holds lines of up to 2027
// characters on every build.
class TextBuffer {
public:
    static constexpr int kHeaderSize = 20;
    static constexpr uint32_t kStaleCopy = 0x1000;

    // One line as listeners see it: the header fields decoded, and the text.
    struct Line {
        int32_t mLength = 1; // characters + 1
        uint32_t mFlags = 0;
        const char* mpChannel = nullptr;
        int32_t mLevel = 0;
        const char* mpText = "";
    };

    TextBuffer() = default;
    ~TextBuffer() { Release(); }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    bool Initialize(uint32_t size);
    void Release();

    void AddChar(char c);
    void AddText(const char* text);
    // Starts a new current line; returns its offset in the block.
    uint32_t NewLine();
    // Resets to one empty line at the block start.
    void Clear();

    void SetCurrentInfo(int level, const char* channel);
    Line GetCurrentLine() const { return GetLine(mCurrent); }
    uint32_t GetBlockSize() const { return mSize; }

    // Calls visit(line) for every kept line, oldest first, ending with the current one.
    template <class Visit>
    void ForEachLine(Visit&& visit) const
    {
        if (mpBlock == nullptr)
            return;
        uint32_t guard = 0;
        uint32_t at = Next(mCurrent);
        if (at == kNone)
            at = mCurrent == 0 ? mCurrent : 0;
        while (at != mCurrent && guard++ < mSize) {
            Line line = GetLine(at);
            if ((line.mFlags & kStaleCopy) == 0)
                visit(line);
            uint32_t next = Next(at);
            at = next == kNone ? 0 : next;
        }
        visit(GetLine(mCurrent));
    }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // Header field offsets inside a line record.
    enum Field : uint32_t { kLength = 0, kFlags = 4, kChannel = 8, kLevel = 12, kNext = 16 };

    uint32_t Get(uint32_t line, Field field) const;
    void Set(uint32_t line, Field field, uint32_t value);
    uint32_t Next(uint32_t line) const;
    void SetNext(uint32_t line, uint32_t next);
    uint32_t End(uint32_t line) const { return line + kHeaderSize + Get(line, kLength); }
    void StartLine(uint32_t at, uint32_t next, uint32_t flags);
    void DropReachedLines(uint32_t line, uint32_t end);
    Line GetLine(uint32_t at) const;

    char* mpBlock = nullptr;
    uint32_t mSize = 0;
    uint32_t mCurrent = 0;
};
