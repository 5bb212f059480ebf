// velmora-encipher: stores a script the way the engine loads it (".lenc"),
// with the engine key from VELMORA_KEY_FILE, or turns a stored script back
// into text. Errors: one line on stderr, exit status 1, nothing half-written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "common/ToolSupport.h"
#include "core/thread/Thread.h"
#include "Platform/os/DiskFile.h"
#include "script/loading/ScriptCipher.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "velmora-encipher: %s\n", message.c_str());
    return 1;
}

int Usage()
{
    return Fail("usage: velmora-encipher SCRIPT.lua [OUT.lenc] | velmora-encipher -d SCRIPT.lenc OUT.lua");
}

bool ReadAll(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A replacing write: read back before it is renamed into place, so a failure
// never leaves a truncated script behind.
bool WriteAll(const std::string& path, const std::string& data)
{
    DiskFile out;
    if (!out.Open(path, DiskFile::eModeWrite))
        return false;
    if (out.Write(data.data(), int64_t(data.size())) != int64_t(data.size())) {
        out.Abandon();
        return false;
    }
    return out.Close([&](DiskFile& written) {
        std::string back(data.size() + 1, '\0');
        return written.Read(back.data(), int64_t(back.size())) == int64_t(data.size()) &&
               back.compare(0, data.size(), data) == 0;
    });
}

int Run(bool decipher, const std::string& input, const std::string& output)
{
    if (output == input)
        return Fail("the output \"" + output + "\" would replace the input");
    std::string data;
    if (!ReadAll(input, data))
        return Fail("cannot read \"" + input + "\": " + std::strerror(errno));
    const bool done =
        decipher ? ScriptCipher::Decipher(data.data(), data.size()) : ScriptCipher::Encipher(data.data(), data.size());
    if (!done)
        return Fail("no engine key: VELMORA_KEY_FILE must name a key file of 55 bytes");
    if (!WriteAll(output, data))
        return Fail("cannot write \"" + output + "\": " + tool_support::LastFileErrorCause());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Errors reach the user as one line of our own; engine diagnostics stay quiet.
    Thread::RecordMainThread();
    tool_support::QuietEngineTraces quiet;
    if (argc == 4 && std::strcmp(argv[1], "-d") == 0)
        return Run(true, argv[2], argv[3]);
    if (argc < 2 || argc > 3 || argv[1][0] == '-')
        return Usage();
    const std::string input = argv[1];
    return Run(false, input, argc == 3 ? argv[2] : std::string(ScriptCipher::EncipheredName(String(input))));
}
