/*
 * Changes environment variables for a test: each Set records the variable's earlier state, and the
 * destructor undoes the records newest first, so a name set twice ends at its original value.
 */
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace velmora_test {

// Sets environment variables for a scope and puts the old values back.
class ScopedEnv {
public:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // Copied before the change, since setenv may invalidate the text getenv returned.
        mSaved.push_back({name, old != nullptr, old ? old : ""});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            if (it->mbWasSet)
                setenv(it->mName.c_str(), it->mValue.c_str(), 1);
            else
                unsetenv(it->mName.c_str());
        }
    }

private:
    struct Saved {
        std::string mName;
        // Tells an unset variable from one set to the empty text; mValue is empty for both.
        bool mbWasSet;
        std::string mValue;
    };
    std::vector<Saved> mSaved;
};

} // namespace velmora_test
