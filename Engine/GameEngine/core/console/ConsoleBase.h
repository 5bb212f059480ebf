#pragma once

#include <cstdarg>
#include <ostream>
#include <streambuf>
#include <vector>

#include "core/memory/StdAllocator.h"
#include "core/object/FunctionBase.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/text/TextBuffer.h"
#include "core/thread/Thread.h"

// The engine's one text log. Callers set mLevel and mpChannel, then write text;
// each completed line goes to the listeners (as a TextBuffer::Line) and, when
// its level is at most mOutputThreshold, to the platform debug output.
// Main thread only: output from other threads is dropped.
// Text a listener writes while a line is delivered is held and written after
// that line, as lines of its own that the listeners receive too; what they
// write while receiving those is dropped, so a listener that answers every
// line cannot recurse or loop.
class ConsoleBase : public std::ostream {
public:
    static constexpr int kPrintfBufferSize = 1024;
    static constexpr int kLineBufferSize = 2048;
    // Characters held from listeners per delivered line; the rest is dropped.
    static constexpr int kMaxHeldCharacters = 4096;

    class ConsoleStreamBuf : public std::streambuf {
    public:
        static constexpr int kPutAreaSize = 3712;
        explicit ConsoleStreamBuf(ConsoleBase* console);

    protected:
        int_type overflow(int_type c) override;
        int_type underflow() override;
        int sync() override;

    private:
        bool CheckThread();
        void Flush();

        ConsoleBase* mpConsole;
        char mPutArea[kPutAreaSize];
    };

    ConsoleBase();
    ~ConsoleBase() override;
    ConsoleBase(const ConsoleBase&) = delete;
    ConsoleBase& operator=(const ConsoleBase&) = delete;

    // Insertions write only while enabled and on the main thread.
    template <class T>
    ConsoleBase& operator<<(const T& value)
    {
        if (CanInsert()) {
            static_cast<std::ostream&>(*this) << value;
            RepairState();
        }
        return *this;
    }
    ConsoleBase& operator<<(const char* text);
    ConsoleBase& operator<<(char* text) { return *this << static_cast<const char*>(text); }
    // A Symbol keeps no text: it inserts the empty string.
    ConsoleBase& operator<<(const Symbol&) { return *this; }
    ConsoleBase& operator<<(std::ostream& (*manipulator)(std::ostream&));
    ConsoleBase& operator<<(std::ios_base& (*manipulator)(std::ios_base&));

    // Formats at most 1023 characters; the rest is cut.
    ConsoleBase& Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ConsoleBase& VPrintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    void Write(const char* text);
    bool PutChar(char c);

    // The console owns its listeners: those still listed are deleted with it.
    void AddListener(FunctionBase* listener);
    // Removes every entry of the listener (it is not deleted).
    void RemoveListener(FunctionBase* listener);
    void ClearLines();

    const TextBuffer& GetLineBuffer() const { return mLineBuffer; }

    // Text written to the platform debug output from other threads.
    static constexpr const char* kOffThreadMessage = "Console used outside of main thread!\n";

private:
    friend class ConsoleStreamBuf;

    bool CanInsert() const { return mbEnabled && Thread::IsMainThread(); }
    void RepairState();
    // The one path every character takes into the line buffer.
    void Emit(char c);
    void CompleteLine();
    void Hold(char c);
    void WriteHeld();

    // The level and channel a held line was ended with.
    struct HeldLineEnd {
        int mLevel;
        const char* mpChannel;
    };

    std::vector<FunctionBase*, StdAllocator<FunctionBase*>> mListeners;
    ConsoleStreamBuf mStreamBuf;
    TextBuffer mLineBuffer;
    int mDispatchDepth = 0;
    bool mbListenersRemoved = false;
    bool mbWritingHeld = false;
    String mHeldText;
    std::vector<HeldLineEnd, StdAllocator<HeldLineEnd>> mHeldLineEnds;

public:
    String mName = "Unnamed console";
    int mOutputThreshold = 0;
    int mLevel = 0;
    const char* mpChannel = nullptr;
    bool mbEnabled = true;
};

// The engine's console; null when none exists. Main thread.
ConsoleBase* GetEngineConsole();
// Makes `console` (null: none) the engine's console; returns the one before.
ConsoleBase* SetEngineConsole(ConsoleBase* console);

// Sets level and channel and prints through Printf; does nothing without a
// console or off the main thread. Never pass outside text as the format.
void ConsolePrintf(int level, const char* channel, const char* format, ...) __attribute__((format(printf, 3, 4)));
