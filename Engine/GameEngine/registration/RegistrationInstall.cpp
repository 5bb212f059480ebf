// The global type registration's part of the composition root
// (Install/EngineInstall.h), its last line: the one place that registers the
// engine's types. The start-up pass first, then every other library's own
// types, library by library in the root's order, and what those reach; the
// engine's start-up runs it through TypeRegistrationSeam, once per start (a restart finds every
// description built and builds nothing).
#include <iterator>

#include "core/seams/LibraryInstall.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "registration/pass/ReachedTypes.h"
#include "shell/seams/TypeRegistrationSeam.h"

namespace {

// The libraries' own types after the pass: each adds what the pass does not
// list (its records, instances, rows and operations); what the pass built
// stays as it is.
constexpr void (*kLibraryTypes[])() = {
#define VELMORA_LIBRARY_TYPES(name) &Register##name##Types,
    VELMORA_ENGINE_LIBRARIES(VELMORA_LIBRARY_TYPES)
#undef VELMORA_LIBRARY_TYPES
};

class TypeRegistration : public TypeRegistrationSeam {
public:
    void RegisterAllTypes() override { RegisterRegistrationTypes(); }
};

LibraryInstall sInstalled;

} // namespace

void RegisterRegistrationTypes()
{
    MetaClassDescription::RegisterAll();
    // All but the last entry, which is this function.
    for (size_t i = 0; i + 1 < std::size(kLibraryTypes); ++i)
        kLibraryTypes[i]();
    RegisterReachedTypes();
}

void InstallRegistration()
{
    static TypeRegistration sRegistration;
    sInstalled.Install(sRegistration);
}

void UninstallRegistration()
{
    sInstalled.Uninstall();
}
