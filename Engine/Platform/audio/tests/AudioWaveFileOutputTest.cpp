// The wave-writer hook only writes OpenAL Soft's configuration and names it;
// the environment is put back after each case, so no later device of this
// process writes a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/audio/AudioWaveFileOutput.h"
#include "support/TempDir.h"

namespace {

class AudioWaveFileOutputTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i)
            if (const char* value = std::getenv(kNames[i]))
                mSaved[i] = value;
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; ++i) {
            if (mSaved[i])
                setenv(kNames[i], mSaved[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    static std::string Env(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? value : "(unset)";
    }

    static constexpr const char* kNames[2] = {"ALSOFT_CONF", "ALSOFT_DRIVERS"};
    std::optional<std::string> mSaved[2];
    velmora_test::TempDir mDir;
};

TEST_F(AudioWaveFileOutputTest, TheConfigurationNamesTheWaveOutputAndItsFile)
{
    const std::string path = mDir / "heard by a test.wav";
    std::string error;
    ASSERT_TRUE(UseWaveFileOutput(path, &error)) << error;
    EXPECT_EQ(velmora_test::TempDir::ReadFile(path + ".alsoft.conf"),
              "[general]\ndrivers = wave\n[wave]\nfile = " + path + "\n");
    EXPECT_EQ(Env("ALSOFT_CONF"), path + ".alsoft.conf");
    // The environment's driver list would win over the file's.
    EXPECT_EQ(Env("ALSOFT_DRIVERS"), "wave");
}

TEST_F(AudioWaveFileOutputTest, APathTheConfigurationCannotHoldOrAFolderThatIsNotThereIsRefused)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string paths[] = {"", mDir / "two\nlines.wav", mDir / "missing/heard.wav"};
    for (const std::string& path : paths) {
        std::string error;
        EXPECT_FALSE(UseWaveFileOutput(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_EQ(Env("ALSOFT_DRIVERS"), "null") << path;
    }
}

} // namespace
