#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace zip_test {

// Runs the independent zip generator once per test binary; the folder holds
// the zips and, under expect/<zip>/<key>, the bytes each entry must read.
inline const std::string& GeneratedDir()
{
    static velmora_test::TempDir dir("zips");
    static const bool made = [] {
        const std::string command = std::string("python3 \"") + VELMORA_SOURCE_DIR +
                                    "/Engine/GameEngine/filesys/tests/zip/make_zips.py\" \"" + dir.path() + "\"";
        return std::system(command.c_str()) == 0;
    }();
    EXPECT_TRUE(made) << "zip generator failed";
    return dir.path();
}

inline std::string Expected(const std::string& zip, const std::string& key)
{
    return velmora_test::TempDir::ReadFile(GeneratedDir() + "/expect/" + zip + "/" + key);
}

} // namespace zip_test
