#pragma once

#include <string>

// A test hook: OpenAL Soft's wave writer in place of the sound card, so a
// headless run leaves a file of what it played. Writes a configuration file
// PATH.alsoft.conf naming the wave output and PATH, and points ALSOFT_CONF
// and ALSOFT_DRIVERS at it; OpenAL Soft reads them when the process opens its
// first device, so this must come before that. The writer mixes in real time
// and finishes the file when the device closes. False, with the reason, when
// PATH cannot be named in the configuration or the file cannot be written.
bool UseWaveFileOutput(const std::string& path, std::string* error);
