#pragma once

#include <string>
#include <vector>

// An effect source with its `#include "NAME"` lines replaced by the files
// they name. Names are read relative to the folder of the top source and
// must stay inside it (no absolute paths, no way out through ".." or a
// link). A file is taken once: a second include of it is dropped, and one
// that includes itself, directly or through others, is refused.
struct ExpandedSource {
    std::string mText;
    // Where each line of mText came from: "FILE:LINE", FILE as named.
    std::vector<std::string> mOrigins;

    // `error` ("N: cause", N a line of mText) with N replaced by its origin.
    std::string Locate(const std::string& error) const;
};

// False with `error` naming the file, its line and the cause.
bool ExpandIncludes(const std::string& path, ExpandedSource& out, std::string& error);

// The whole file; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);
