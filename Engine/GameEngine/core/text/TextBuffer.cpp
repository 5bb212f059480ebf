/*
 * Keeps recent text lines in one fixed heap block, reusing the space of the oldest when the block
 * runs full. Lines are records linked by offset, and the current line's successor is the oldest
 * kept line, so growing the current line unlinks whatever it reaches. Characters go in one at a
 * time through AddChar, which starts, extends or relocates lines. Initialize must succeed first;
 * without a block, adding and clearing do nothing. Channel names sit in a table shared by all
 * buffers, behind its own mutex.
 */
#include "core/text/TextBuffer.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "core/memory/Heap.h"

namespace {

// Channel names are kept by number inside the 32-bit header; the texts are
// copied here once, so a line's channel stays readable after the caller's
// text is gone.
constexpr size_t kMaxChannels = 4096;
std::mutex gChannelLock;
// A deque's elements stay put when it grows at the end, so ChannelText can return a c_str() that
// outlives the lock.
std::deque<std::string> gChannels;

// Ids are index + 1, so the first name gets 1; 0 means no channel, for null or for a new name once
// the table is full.
uint32_t ChannelId(const char* channel)
{
    if (channel == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(gChannelLock);
    for (size_t i = 0; i < gChannels.size(); ++i)
        if (gChannels[i] == channel)
            return static_cast<uint32_t>(i + 1);
    if (gChannels.size() >= kMaxChannels)
        return 0;
    gChannels.emplace_back(channel);
    return static_cast<uint32_t>(gChannels.size());
}

const char* ChannelText(uint32_t id)
{
    if (id == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(gChannelLock);
    return id <= gChannels.size() ? gChannels[id - 1].c_str() : nullptr;
}

} // namespace

bool TextBuffer::Initialize(uint32_t size)
{
    Release();
    if (size < kHeaderSize + 28)
        return false;
    mpBlock = static_cast<char*>(Heap::Alloc(size));
    if (mpBlock == nullptr)
        return false;
    mSize = size;
    Clear();
    return true;
}

void TextBuffer::Release()
{
    Heap::Free(mpBlock);
    mpBlock = nullptr;
    mSize = 0;
    mCurrent = 0;
}

void TextBuffer::Clear()
{
    if (mpBlock == nullptr)
        return;
    std::memset(mpBlock, 0, mSize);
    StartLine(0, kNone, 0);
}

uint32_t TextBuffer::Get(uint32_t line, Field field) const
{
    uint32_t value;
    // Records start wherever the previous text ends, so a field may be misaligned; memcpy copes
    // with that.
    std::memcpy(&value, mpBlock + line + field, sizeof(value));
    return value;
}

void TextBuffer::Set(uint32_t line, Field field, uint32_t value)
{
    std::memcpy(mpBlock + line + field, &value, sizeof(value));
}

// Stored as offset + 1 so that a zero-filled block reads as "no next line".
uint32_t TextBuffer::Next(uint32_t line) const
{
    uint32_t stored = Get(line, kNext);
    if (stored == 0 || stored > mSize - kHeaderSize)
        return kNone;
    return stored - 1;
}

void TextBuffer::SetNext(uint32_t line, uint32_t next)
{
    Set(line, kNext, next == kNone ? 0 : next + 1);
}

void TextBuffer::StartLine(uint32_t at, uint32_t next, uint32_t flags)
{
    Set(at, kLength, 1);
    Set(at, kFlags, flags);
    Set(at, kChannel, 0);
    Set(at, kLevel, 0);
    SetNext(at, next);
    mpBlock[at + kHeaderSize] = 0;
    mCurrent = at;
}

uint32_t TextBuffer::NewLine()
{
    if (mpBlock == nullptr)
        return 0;
    const uint32_t current = mCurrent;
    const uint32_t end = End(current);
    const uint32_t oldNext = Next(current);
    uint32_t at;
    uint32_t next;
    if (end + 24 > mSize || (oldNext == kNone && end + 24 == mSize)) {
        SetNext(current, kNone);
        at = 0;
        next = Next(0);
    } else {
        at = end;
        next = oldNext;
        // Lines starting inside the new record's first 24 bytes are dropped: with end 100, one at
        // 110 goes and one at 150 stays.
        while (next != kNone && next < end + 24)
            next = Next(next);
        SetNext(current, at);
    }
    StartLine(at, next, 0);
    return at;
}

void TextBuffer::DropReachedLines(uint32_t line, uint32_t end)
{
    uint32_t next = Next(line);
    uint32_t guard = 0;
    // `end` is where the new zero byte goes, so a line starting exactly there is lost too.
    while (next != kNone && end >= next && guard++ < mSize)
        next = Next(next);
    SetNext(line, next);
}

void TextBuffer::AddChar(char c)
{
    if (mpBlock == nullptr)
        return;
    if (c == '\n') {
        NewLine();
        return;
    }
    uint32_t current = mCurrent;
    uint32_t length = Get(current, kLength);
    uint32_t end = current + kHeaderSize + length;
    if (Next(current) != kNone)
        DropReachedLines(current, end);
    if (Next(current) == kNone && end >= mSize) {
        if (current == 0)
            return; // the line fills the whole block: further characters are dropped
        // Move the line to the block start so it can keep growing.
        char copy[4096];
        std::string spill;
        const uint32_t count = length - 1;
        // The text is copied first because the line regrowing from offset 0 may overwrite its old
        // place.
        const char* text = mpBlock + current + kHeaderSize;
        const char* saved = text;
        if (count <= sizeof(copy)) {
            std::memcpy(copy, text, count);
            saved = copy;
        } else {
            spill.assign(text, count);
            saved = spill.data();
        }
        const uint32_t flags = Get(current, kFlags);
        const uint32_t channel = Get(current, kChannel);
        const uint32_t level = Get(current, kLevel);
        // ForEachLine skips records with this flag, so the moved line is not visited twice.
        Set(current, kFlags, flags | kStaleCopy);
        StartLine(0, Next(0), flags);
        Set(0, kChannel, channel);
        Set(0, kLevel, level);
        // Replaying through AddChar drops the old lines it reaches; at offset 0 the line cannot
        // move again, so the recursion ends.
        for (uint32_t i = 0; i < count; ++i)
            AddChar(saved[i]);
        AddChar(c);
        return;
    }
    // The character replaces the old zero byte and a new one follows it.
    mpBlock[end - 1] = c;
    mpBlock[end] = 0;
    Set(current, kLength, length + 1);
}

void TextBuffer::AddText(const char* text)
{
    if (text == nullptr)
        return;
    while (*text)
        AddChar(*text++);
}

void TextBuffer::SetCurrentInfo(int level, const char* channel)
{
    if (mpBlock == nullptr)
        return;
    Set(mCurrent, kLevel, static_cast<uint32_t>(level));
    Set(mCurrent, kChannel, ChannelId(channel));
}

TextBuffer::Line TextBuffer::GetLine(uint32_t at) const
{
    Line line;
    if (mpBlock == nullptr)
        return line;
    line.mLength = static_cast<int32_t>(Get(at, kLength));
    line.mFlags = Get(at, kFlags);
    line.mpChannel = ChannelText(Get(at, kChannel));
    line.mLevel = static_cast<int32_t>(Get(at, kLevel));
    line.mpText = mpBlock + at + kHeaderSize;
    return line;
}
