// The header lines every content-service request carries, from the
// platform's values: the machine as the platform's salted hash of its id
// (never the raw id), the platform and project, the build, the system.
#include "Platform/os/SystemFiles.h"
#include "propertyset/PropertySet.h"
#include "services/syncfs/SyncFsManager.h"
#include "shell/GameEngine.h"
#include "shell/platform/Platform.h"
#include "shell/prefs/PreferenceNames.h"

namespace SyncFs {
namespace {

// A value from the system or the preferences cannot break its header line.
String HeaderValue(String value)
{
    for (char& c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return value;
}

String Lowered(String value)
{
    value.ToLower();
    return value;
}

} // namespace

const std::vector<String>& Manager::BuildRequestHeaders()
{
    if (mbHeadersBuilt)
        return mHeaderLines;
    Platform* platform = Platform::GetInstance();
    String project;
    if (PropertySet* prefs = GameEngine::GetLoadedPrefs())
        prefs->GetKeyValue<String>(Symbol(PreferenceNames::kProjectName), project, 1);
    String build;
    GameEngine::ReadFileVersion(build);
    Platform::SystemInfo info;
    String system;
    if (platform) {
        platform->GetSystemInfo(info);
        system = platform->GetOsString();
    }
    const String computer = info.mDeviceName.empty() ? String(SystemFiles::HostName()) : info.mDeviceName;

    mHeaderLines = {
        "X-KRV-client: " + HeaderValue(platform ? platform->GetMachineID() : String()),
        "X-KRV-platform: " + HeaderValue(Lowered(Platform::GetPlatformTypeName(Platform::GetPlatformType()))),
        "X-KRV-game: " + HeaderValue(Lowered(project)),
        "X-KRV-build: " + HeaderValue(build),
        "X-KRV-user: 0",
        "X-KRV-raw-platform: " + HeaderValue(info.mPlatformName) + ";" + HeaderValue(system),
        "X-KRV-friendly: " + HeaderValue(computer),
    };
    mbHeadersBuilt = true;
    return mHeaderLines;
}

} // namespace SyncFs
