/*
 * Copies finished console lines and platform debug text into a ConsoleCapture for as long as it
 * lives. Lines arrive through a listener on the engine console; debug text arrives through a relay
 * installed as the shell seam, which finds its capture through a global atomic pointer. Both end
 * in buffers guarded by mLock, and readers get copies. Captures may nest: the newest takes the
 * debug text, and they must be destroyed in reverse order, since each puts back what it replaced.
 */
#include "support/ConsoleCapture.h"

#include <atomic>

#include "core/console/ConsoleBase.h"
#include "core/seams/ShellSeamRelay.h"
#include "core/thread/Thread.h"

namespace velmora_test {

namespace {

std::atomic<ConsoleCapture*> gActiveCapture{nullptr};

// Takes the platform's debug text; everything else the shell answers goes
// to what was installed before.
class CaptureDebugOutput : public ShellSeamRelay {
public:
    void PlatformDebugPrint(const char* text) override
    {
        if (ConsoleCapture* capture = gActiveCapture.load(std::memory_order_acquire))
            capture->AddDebugText(text);
    }
};

class CaptureListener : public FunctionBase {
public:
    explicit CaptureListener(ConsoleCapture* capture) : mpCapture(capture) {}
    // Equal only to itself, so the listeners of nested captures stay distinct.
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription*) override
    {
        const auto* line = static_cast<const TextBuffer::Line*>(value);
        // A line may have no channel; a std::string must not be built from null, so it becomes
        // empty.
        mpCapture->AddLine({line->mLevel, line->mpChannel ? line->mpChannel : "", line->mpText});
    }

private:
    ConsoleCapture* mpCapture;
};

} // namespace

ConsoleCapture::ConsoleCapture()
{
    if (!Thread::IsMainThreadRecorded())
        Thread::RecordMainThread();
    if (GetEngineConsole() == nullptr) {
        SetEngineConsole(new ConsoleBase());
        mbOwnsConsole = true;
    }
    mpConsole = GetEngineConsole();
    mpListener = new CaptureListener(this);
    mpConsole->AddListener(mpListener);
    // Set before the relay is installed, so the first text through it already finds this capture.
    mpPreviousCapture = gActiveCapture.exchange(this, std::memory_order_acq_rel);
    mpDebugOutput = std::make_unique<CaptureDebugOutput>();
    mpPreviousDebugOutput = ShellSeam::Install(mpDebugOutput.get());
}

ConsoleCapture::~ConsoleCapture()
{
    // The relay is taken out first and freed only after this body, when the member is destroyed,
    // so the seam does not point at a dead object.
    ShellSeam::Install(mpPreviousDebugOutput);
    gActiveCapture.store(mpPreviousCapture, std::memory_order_release);
    mpConsole->RemoveListener(mpListener);
    delete mpListener;
    if (mbOwnsConsole) {
        delete mpConsole; // also clears the engine console
    }
}

std::vector<ConsoleLine> ConsoleCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mLines;
}

std::string ConsoleCapture::Text() const
{
    std::lock_guard<std::mutex> lock(mLock);
    std::string text;
    for (const ConsoleLine& line : mLines)
        text += line.text + "\n";
    return text;
}

std::string ConsoleCapture::DebugText() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mDebugText;
}

void ConsoleCapture::Clear()
{
    std::lock_guard<std::mutex> lock(mLock);
    mLines.clear();
    mDebugText.clear();
}

void ConsoleCapture::AddLine(ConsoleLine line)
{
    std::lock_guard<std::mutex> lock(mLock);
    mLines.push_back(std::move(line));
}

void ConsoleCapture::AddDebugText(const char* text)
{
    std::lock_guard<std::mutex> lock(mLock);
    mDebugText += text;
}

} // namespace velmora_test
