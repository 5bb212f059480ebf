#pragma once

#include <string>
#include <vector>

#include "Install/EngineInstall.h"
#include "shell/tests/prefs/PrefsTestSupport.h"

namespace localization_test {

// An engine with its preferences (and, once MountFolders ran, the pack
// folder's "Localized\" tree) and the libraries up to localization
// installed over the shell.
class LocalizationPrefsTest : public prefs_test::PrefsTest {
protected:
    void SetPref(const char* key, const String& value) { Prefs().SetKeyValue<String>(Symbol(key), value, true); }
    void SetPref(const char* key, bool value) { Prefs().SetKeyValue<bool>(Symbol(key), value, true); }

    // The texts of the console lines, in order.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            lines.push_back(line.text);
        return lines;
    }

    EngineInstallWithTypes<EngineLibrary::eLocalization, EngineLibrary::eScript> mLocalizationInstall;
};

} // namespace localization_test
