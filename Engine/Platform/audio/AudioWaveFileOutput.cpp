/*
 * Writes a small OpenAL Soft configuration next to the output path and sets this process's
 * environment to use it, replacing earlier values of both variables; on failure the reason goes to
 * the error string.
 */
#include "Platform/audio/AudioWaveFileOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool UseWaveFileOutput(const std::string& path, std::string* error)
{
    // The configuration holds one value a line, to its end.
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos) {
        *error = "the path is empty or holds a line break";
        return false;
    }
    const std::string conf = path + ".alsoft.conf";
    const std::string text = "[general]\ndrivers = wave\n[wave]\nfile = " + path + "\n";
    std::FILE* file = std::fopen(conf.c_str(), "wb");
    if (!file) {
        *error = "cannot write \"" + conf + "\": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so the file is closed even after a short write, and its result counts
    // because buffered bytes may be written only then.
    if (std::fclose(file) != 0 || !written) {
        *error = "cannot write \"" + conf + "\"";
        return false;
    }
    // The driver list of the environment wins over the file's.
    if (setenv("ALSOFT_CONF", conf.c_str(), 1) != 0 || setenv("ALSOFT_DRIVERS", "wave", 1) != 0) {
        *error = "cannot set the environment";
        return false;
    }
    return true;
}
