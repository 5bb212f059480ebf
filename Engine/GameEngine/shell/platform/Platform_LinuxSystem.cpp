#include <cstdlib>
#include <netdb.h>
#include <string_view>

#include "core/checksum/CRC32.h"
#include "core/text/TrimText.h"
#include "Platform/os/SystemFiles.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform_Linux.h"
#include "shell/seams/RenderSeam.h"

namespace {

// The longest processor and host names kept, as the original buffers did.
constexpr size_t kMaxProcessorName = 511;
constexpr size_t kMaxDeviceName = 1023;

// The value of the first line "key<separator>value" (blanks around the key
// allowed), without surrounding quotes; empty when absent.
std::string FindField(const std::string& text, std::string_view key, char separator)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        const size_t cut = line.find(separator);
        if (cut != std::string_view::npos && TrimText(line.substr(0, cut)) == key) {
            std::string_view value = TrimText(line.substr(cut + 1));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
        start = end + 1;
    }
    return std::string();
}

std::string ReadTrimmed(const char* path)
{
    std::string text;
    if (!SystemFiles::ReadText(path, text, 4096))
        return std::string();
    return std::string(TrimText(text));
}

// Chains the text as the original read it: UTF-16, two bytes per character.
uint32_t ChainWide(uint32_t crc, std::string_view text)
{
    std::string wide;
    wide.reserve(text.size() * 2);
    for (unsigned char c : text) {
        wide.push_back(char(c));
        wide.push_back('\0');
    }
    return CRC32(crc, wide.data(), wide.size());
}

} // namespace

void Platform_Linux::GetSystemInfo(SystemInfo& out)
{
    out.mProcessorCount = GameEngine::GetProcessorCount();
    out.mDeviceType = "PC";
    out.mPlatformName = "PC";
    out.mDeviceName = String(SystemFiles::HostName().substr(0, kMaxDeviceName));
}

bool Platform_Linux::IsConnectedToInternet()
{
    const char* host = std::getenv("VELMORA_SERVICE_HOST");
    if (!host || host[0] == '\0')
        return false;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0)
        return false;
    ::freeaddrinfo(found);
    return true;
}

String Platform_Linux::GetMachineID()
{
    // Only what every user can read: the hardware serials are root's alone,
    // and one machine must have one id whoever runs the game. The machine id
    // is mixed with the company name, so the value sent out is of no use to
    // anyone who knows the raw id.
    uint32_t crc = 0;
    std::string machine = ReadTrimmed("/etc/machine-id");
    if (machine.empty())
        machine = ReadTrimmed("/var/lib/dbus/machine-id");
    if (!machine.empty())
        crc = ChainWide(crc, std::string(kCompanyName) + machine);
    return String(crc);
}

String Platform_Linux::GetOsString()
{
    std::string osRelease;
    if (!SystemFiles::ReadText("/etc/os-release", osRelease))
        SystemFiles::ReadText("/usr/lib/os-release", osRelease);
    std::string name = FindField(osRelease, "PRETTY_NAME", '=');
    if (name.empty())
        name = FindField(osRelease, "NAME", '=');
    if (name.empty())
        name = "Linux";
    String text(name);
    const std::string release = SystemFiles::KernelRelease();
    if (!release.empty())
        text += String(" (kernel ") + String(release) + ")";
    const std::string machine = SystemFiles::MachineName();
    if (machine == "x86_64" || machine == "aarch64")
        text += ", 64-bit";
    else if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86")
        text += ", 32-bit";
    return text;
}

String Platform_Linux::GetProcessorString()
{
    std::string cpuInfo;
    if (!SystemFiles::ReadText("/proc/cpuinfo", cpuInfo, 1 << 20))
        return String();
    // x86 names the model; other processors use one of the other fields.
    for (const char* key : {"model name", "Processor", "cpu model", "Hardware"}) {
        const std::string value = FindField(cpuInfo, key, ':');
        if (!value.empty())
            return String(value.substr(0, kMaxProcessorName));
    }
    return String();
}

String Platform_Linux::GetVideoCardString()
{
    String adapter;
    uint64_t memory = 0;
    uint64_t dedicated = 0;
    if (!RenderSeam::Get().GetAdapterDescription(adapter, memory, dedicated) || adapter.empty())
        return String();
    return String::Format("%s %dMB (%dMB dedidcated)", adapter.c_str(), int(memory / 1048576),
                          int(dedicated / 1048576));
}

bool Platform_Linux::IsDebuggerAttached()
{
    return SystemFiles::IsTraced();
}
