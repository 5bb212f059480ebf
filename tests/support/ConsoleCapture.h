#pragma once

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

class ConsoleBase;
class FunctionBase;
class ShellSeam;

namespace velmora_test {

struct ConsoleLine {
    int level = 0;
    std::string channel;
    std::string text;

    bool operator==(const ConsoleLine& other) const
    {
        return level == other.level && channel == other.channel && text == other.text;
    }
};

// Failed comparisons of captured lines show the lines.
inline void PrintTo(const ConsoleLine& line, std::ostream* out)
{
    *out << "{" << line.level << ", \"" << line.channel << "\", \"" << line.text << "\"}";
}

// Captures every completed console line, and everything written to the
// platform debug output, for the capture's lifetime. Installs a console (and
// records the calling thread as the main thread) when none exists yet.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<ConsoleLine> Lines() const;
    // Every captured line's text followed by "\n".
    std::string Text() const;
    // Everything that reached the platform debug output, as written.
    std::string DebugText() const;
    void Clear();

    ConsoleBase& Console() const { return *mpConsole; }

    // Called by the listener and the debug sink.
    void AddLine(ConsoleLine line);
    void AddDebugText(const char* text);

private:
    ConsoleBase* mpConsole = nullptr;
    bool mbOwnsConsole = false;
    FunctionBase* mpListener = nullptr;
    std::unique_ptr<ShellSeam> mpDebugOutput;
    ShellSeam* mpPreviousDebugOutput = nullptr;
    ConsoleCapture* mpPreviousCapture = nullptr;

    mutable std::mutex mLock;
    std::vector<ConsoleLine> mLines;
    std::string mDebugText;
};

} // namespace velmora_test

// Lets gtest print captured lines in failure messages.
inline std::ostream& operator<<(std::ostream& out, const velmora_test::ConsoleLine& line)
{
    return out << "{" << line.level << ", \"" << line.channel << "\", \"" << line.text << "\"}";
}
