/*
 * Collects characters into log lines and delivers each finished line to the listeners and,
 * depending on its level, to the platform debug output. Stream insertions arrive through
 * ConsoleStreamBuf, while VPrintf, Write and PutChar skip the stream; both routes end in Emit,
 * which buffers text until a line feed triggers CompleteLine. Level and channel are read when a
 * line ends, not when its text is written, so they must be set before the line feed. Text that
 * listeners write during a delivery goes to Hold and comes back through WriteHeld.
 */
#include "core/console/ConsoleBase.h"

#include <algorithm>
#include <cstdio>
#include <locale>
#include <string>

#include "core/console/PlatformDebugOutput.h"
#include "core/seams/MetaTypeSeam.h"

namespace {

ConsoleBase* spEngineConsole = nullptr;

} // namespace

ConsoleBase* GetEngineConsole()
{
    return spEngineConsole;
}

// The previous console is only handed back, not deleted.
ConsoleBase* SetEngineConsole(ConsoleBase* console)
{
    ConsoleBase* previous = spEngineConsole;
    spEngineConsole = console;
    return previous;
}

ConsoleBase::ConsoleStreamBuf::ConsoleStreamBuf(ConsoleBase* console) : mpConsole(console)
{
    setp(mPutArea, mPutArea + kPutAreaSize);
}

bool ConsoleBase::ConsoleStreamBuf::CheckThread()
{
    if (Thread::IsMainThread())
        return true;
    // Another thread's characters are dropped: the console has no lock.
    PlatformDebugOutput(kOffThreadMessage);
    setp(mPutArea, mPutArea + kPutAreaSize);
    return false;
}

void ConsoleBase::ConsoleStreamBuf::Flush()
{
    for (char* p = pbase(); p < pptr(); ++p)
        mpConsole->Emit(*p);
    setp(mPutArea, mPutArea + kPutAreaSize);
}

int ConsoleBase::ConsoleStreamBuf::sync()
{
    if (CheckThread())
        Flush();
    // Success is reported even for dropped text, because a failure here would set the stream's
    // badbit.
    return 0;
}

ConsoleBase::ConsoleStreamBuf::int_type ConsoleBase::ConsoleStreamBuf::overflow(int_type c)
{
    if (!CheckThread())
        return 0;
    // c is not in the put area yet, so the stored characters go out first to keep the order.
    Flush();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        mpConsole->Emit(traits_type::to_char_type(c));
    // 0 is not eof, so the stream does not take this for a failed write.
    return 0;
}

ConsoleBase::ConsoleStreamBuf::int_type ConsoleBase::ConsoleStreamBuf::underflow()
{
    return 0;
}

// The ostream base is built before mStreamBuf, so it starts without a buffer; the rdbuf call
// attaches the member and clears the error state that a null buffer sets.
ConsoleBase::ConsoleBase() : std::ostream(nullptr), mStreamBuf(this)
{
    rdbuf(&mStreamBuf);
    // Flushes after each insertion, so the text reaches Emit before the caller can change mLevel
    // or mpChannel for the next one.
    setf(std::ios_base::unitbuf);
    // Numbers read the same whatever locale a library sets.
    imbue(std::locale::classic());
    mLineBuffer.Initialize(kLineBufferSize);
}

ConsoleBase::~ConsoleBase()
{
    if (spEngineConsole == this)
        spEngineConsole = nullptr;
    for (FunctionBase* listener : mListeners)
        delete listener;
    mListeners.clear();
    // mStreamBuf is destroyed before the ostream base, so the base lets go of it here.
    rdbuf(nullptr);
}

// A stream with an error bit set ignores later insertions, so one failed insertion would silence
// the ones after it.
void ConsoleBase::RepairState()
{
    if (!good())
        clear();
}

ConsoleBase& ConsoleBase::operator<<(const char* text)
{
    if (text != nullptr && CanInsert()) {
        static_cast<std::ostream&>(*this) << text;
        RepairState();
    }
    return *this;
}

ConsoleBase& ConsoleBase::operator<<(std::ostream& (*manipulator)(std::ostream&))
{
    if (CanInsert()) {
        manipulator(*this);
        RepairState();
    }
    return *this;
}

ConsoleBase& ConsoleBase::operator<<(std::ios_base& (*manipulator)(std::ios_base&))
{
    if (CanInsert())
        manipulator(*this);
    return *this;
}

ConsoleBase& ConsoleBase::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
    return *this;
}

ConsoleBase& ConsoleBase::VPrintf(const char* format, va_list args)
{
    if (!Thread::IsMainThread()) {
        PlatformDebugOutput(kOffThreadMessage);
        return *this;
    }
    if (format == nullptr)
        return *this;
    char buffer[kPrintfBufferSize];
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    // written is the full length without the terminator, so 1024 or more means that only the first
    // 1023 characters fit. If a text of 1500 ends in a line feed, index 1022, the last character
    // kept, is overwritten with it.
    if (written >= int(sizeof(buffer))) {
        // A cut text keeps its line end, or the next line would be glued to
        // it: what the whole text ends with decides.
        std::string whole(size_t(written) + 1, '\0');
        std::vsnprintf(whole.data(), whole.size(), format, again);
        if (whole[size_t(written) - 1] == '\n')
            buffer[sizeof(buffer) - 2] = '\n';
    }
    va_end(again);
    if (written < 0)
        return *this;
    for (const char* p = buffer; *p; ++p)
        Emit(*p);
    return *this;
}

void ConsoleBase::Write(const char* text)
{
    if (!Thread::IsMainThread()) {
        PlatformDebugOutput(kOffThreadMessage);
        return;
    }
    if (text == nullptr)
        return;
    while (*text)
        Emit(*text++);
}

// Returns true even when the character is dropped off the main thread.
bool ConsoleBase::PutChar(char c)
{
    if (!Thread::IsMainThread()) {
        PlatformDebugOutput(kOffThreadMessage);
        return true;
    }
    Emit(c);
    return true;
}

void ConsoleBase::Emit(char c)
{
    // A listener writing to the console would otherwise write into the very
    // line being delivered, and its line feed would deliver that line again.
    if (mDispatchDepth > 0) {
        Hold(c);
        return;
    }
    if (c != '\n') {
        mLineBuffer.AddChar(c);
        return;
    }
    // The line is delivered before its line feed is stored, which is why the debug output in
    // CompleteLine adds its own.
    CompleteLine();
    mLineBuffer.AddChar(c);
    // Waits until the line feed is stored, so held text does not run into the delivered line.
    if (!mHeldText.empty() && !mbWritingHeld)
        WriteHeld();
}

// Keeps one mHeldLineEnds entry per line feed in mHeldText, since a listener may change level or
// channel between lines. Past the limit, line feeds are dropped without an entry, so the two stay
// in step.
void ConsoleBase::Hold(char c)
{
    if (mbWritingHeld || mHeldText.size() >= size_t(kMaxHeldCharacters))
        return;
    mHeldText.push_back(c);
    if (c == '\n')
        mHeldLineEnds.push_back(HeldLineEnd{mLevel, mpChannel});
}

// Moves the held text out of the members, then replays it through Emit, so its lines are delivered
// like others. Held text "x\ny" has one entry: x is delivered with that level and channel, and y
// stays in the line buffer as the start of the next line.
void ConsoleBase::WriteHeld()
{
    const String text = std::move(mHeldText);
    mHeldText.clear();
    auto ends = std::move(mHeldLineEnds);
    mHeldLineEnds.clear();
    // The level and channel stay as the listener left them, as they would
    // have without the holding.
    const int level = mLevel;
    const char* channel = mpChannel;
    mbWritingHeld = true;
    size_t line = 0;
    for (char c : text) {
        if (c == '\n' && line < ends.size()) {
            mLevel = ends[line].mLevel;
            mpChannel = ends[line].mpChannel;
            ++line;
        }
        Emit(c);
    }
    mbWritingHeld = false;
    mLevel = level;
    mpChannel = channel;
}

void ConsoleBase::CompleteLine()
{
    mLineBuffer.SetCurrentInfo(mLevel, mpChannel);
    TextBuffer::Line line = mLineBuffer.GetCurrentLine();
    // With the default threshold of 0, a line of level 0 is printed and a line of level 1 reaches
    // the listeners only.
    if (mLevel <= mOutputThreshold)
        PlatformDebugPrintf("%s\n", line.mpText);
    ++mDispatchDepth;
    // By index: a listener may add another, which this line reaches too.
    for (size_t i = 0; i < mListeners.size(); ++i)
        if (FunctionBase* listener = mListeners[i])
            listener->Call(&line, MetaTypeSeam<TextBuffer::Line>::Get().GetDescription());
    --mDispatchDepth;
    if (mDispatchDepth == 0 && mbListenersRemoved) {
        std::erase(mListeners, nullptr);
        mbListenersRemoved = false;
    }
}

void ConsoleBase::AddListener(FunctionBase* listener)
{
    if (listener != nullptr)
        mListeners.push_back(listener);
}

void ConsoleBase::RemoveListener(FunctionBase* listener)
{
    if (listener == nullptr)
        return;
    // Erasing is left to quiet times because it shifts the entries under CompleteLine's index:
    // removing entry 1 while it runs would move entry 2 into its place, and the loop would skip
    // it.
    if (mDispatchDepth == 0) {
        std::erase(mListeners, listener);
        return;
    }
    // Mid-delivery the nodes stay; the entries are emptied and swept afterwards.
    for (FunctionBase*& entry : mListeners)
        if (entry == listener) {
            entry = nullptr;
            mbListenersRemoved = true;
        }
}

void ConsoleBase::ClearLines()
{
    mLineBuffer.Clear();
}

void ConsolePrintf(int level, const char* channel, const char* format, ...)
{
    // The thread is checked first: other threads must not even read the engine console.
    if (!Thread::IsMainThread()) {
        PlatformDebugOutput(ConsoleBase::kOffThreadMessage);
        return;
    }
    ConsoleBase* console = GetEngineConsole();
    if (console == nullptr)
        return;
    // Both values stay set after the call and also apply to text written later.
    console->mLevel = level;
    console->mpChannel = channel;
    va_list args;
    va_start(args, format);
    console->VPrintf(format, args);
    va_end(args);
}
