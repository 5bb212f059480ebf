#include "shell/EnginePrefKeys.h"

namespace {

struct KeySymbols {
    Symbol mKeys[ePrefCount];
    KeySymbols()
    {
        for (int i = 0; i < ePrefCount; ++i)
            mKeys[i] = Symbol(kEnginePrefKeys[i].mpText);
    }
};

// Built on first use, so a reader in another file's static set-up finds them too.
const KeySymbols& Keys()
{
    static const KeySymbols sKeys;
    return sKeys;
}

} // namespace

const Symbol& GetEnginePrefKey(EnginePref pref)
{
    return Keys().mKeys[pref];
}
