#pragma once

// The composition root: the engine's libraries in the order they install.
// Each library exports, from its install file (render/RenderInstall.cpp):
//     void RegisterRenderTypes();   its type descriptions and the operations it
//                                   adds to them; touches nothing else and may
//                                   run any number of times
//     void InstallRender();         its seams and rows, no types
//     void UninstallRender();       puts back what the install replaced
// Adding a library is one line below, after the libraries it builds on: the
// order follows from the DEPS, each library after the last one it includes
// (scripts/check-layers refuses a library listed before one it includes).
// Nothing but this file and the libraries' own install files calls these.
//
// The last library, registration/, registers every type in one place: the
// start-up pass (MetaClassDescription::RegisterAll) and after it the other
// libraries' types in this order. A running engine registers its types only
// there, from its start-up (TypeRegistrationSeam); installing registers
// none.
//
// Three forms:
//     RegisterEngineTypes<EngineLibrary::eRender>();   the types only, for
//         tools, fuzz targets, benchmarks and tests that need descriptions
//         but no running engine (up to the last library: the start-up pass)
//     EngineInstall<EngineLibrary::eRender> mEngine;   every install up to
//         render, undone in reverse order when the object goes; of the
//         types, the reflection's floor only (the whole engine: none, its
//         start-up registers them)
//     EngineInstallWithTypes<EngineLibrary::eRender> mEngine;   the types of
//         those libraries first, then the same installs
// Velmora and velmora-scripttest install every library (EngineInstall<>) and
// start the engine; a test names the libraries up to its own.
#define VELMORA_ENGINE_LIBRARIES(X) \
    X(Meta) \
    X(Resource) \
    X(PropertySet) \
    X(Shell) \
    X(Script) \
    X(Scene) \
    X(Render) \
    X(RenderObjects) \
    X(TypeDesc) \
    X(AnimValues) \
    X(Animation) \
    X(Navigation) \
    X(Acting) \
    X(Media) \
    X(Dlg) \
    X(Dialog) \
    X(Procedural) \
    X(Localization) \
    X(Services) \
    X(Registration)

#define VELMORA_DECLARE_INSTALL(name) \
    void Register##name##Types(); \
    void Install##name(); \
    void Uninstall##name();
VELMORA_ENGINE_LIBRARIES(VELMORA_DECLARE_INSTALL)
#undef VELMORA_DECLARE_INSTALL

enum class EngineLibrary {
#define VELMORA_LIBRARY_ID(name) e##name,
    VELMORA_ENGINE_LIBRARIES(VELMORA_LIBRARY_ID)
#undef VELMORA_LIBRARY_ID
        eCount
};

inline constexpr EngineLibrary kEngineTopLibrary = EngineLibrary(int(EngineLibrary::eCount) - 1);

// The calls of one library; only those of the named libraries are ever
// called, so a test links no library above its own.
template <EngineLibrary>
struct EngineLibraryCalls;
#define VELMORA_LIBRARY_CALLS(name) \
    template <> \
    struct EngineLibraryCalls<EngineLibrary::e##name> { \
        static void RegisterTypes() { Register##name##Types(); } \
        static void Install() { Install##name(); } \
        static void Uninstall() { Uninstall##name(); } \
    };
VELMORA_ENGINE_LIBRARIES(VELMORA_LIBRARY_CALLS)
#undef VELMORA_LIBRARY_CALLS

namespace engine_install {

template <int kIndex, int kTop>
void RegisterTypesFrom()
{
    if constexpr (kIndex <= kTop) {
        EngineLibraryCalls<EngineLibrary(kIndex)>::RegisterTypes();
        RegisterTypesFrom<kIndex + 1, kTop>();
    }
}

} // namespace engine_install

// The types of the libraries from the first up to and including kTop, in
// order: reflection's floor, then each library's own; up to the last library,
// only the last one's, which registers them all. Running it again builds
// nothing new.
template <EngineLibrary kTop = kEngineTopLibrary>
void RegisterEngineTypes()
{
    if constexpr (kTop == kEngineTopLibrary)
        EngineLibraryCalls<kEngineTopLibrary>::RegisterTypes();
    else
        engine_install::RegisterTypesFrom<0, int(kTop)>();
}

// Installs the libraries from kFirst (the first, unless a test or a
// benchmark installs a few libraries over the ones it installed itself) up
// to kTop in order, for the object's lifetime, and uninstalls them in reverse
// order after. Of the types it registers the reflection's floor only, and
// none for the whole engine, whose start-up registers them all.
template <EngineLibrary kTop = kEngineTopLibrary, EngineLibrary kFirst = EngineLibrary(0)>
class EngineInstall {
    static_assert(kFirst <= kTop);

public:
    EngineInstall()
    {
        if constexpr (kTop != kEngineTopLibrary)
            EngineLibraryCalls<EngineLibrary(0)>::RegisterTypes();
        InstallFrom<int(kFirst)>();
    }
    ~EngineInstall() { UninstallFrom<int(kTop)>(); }
    EngineInstall(const EngineInstall&) = delete;
    EngineInstall& operator=(const EngineInstall&) = delete;

private:
    template <int kIndex>
    static void InstallFrom()
    {
        if constexpr (kIndex <= int(kTop)) {
            EngineLibraryCalls<EngineLibrary(kIndex)>::Install();
            InstallFrom<kIndex + 1>();
        }
    }
    template <int kIndex>
    static void UninstallFrom()
    {
        if constexpr (kIndex >= int(kFirst)) {
            EngineLibraryCalls<EngineLibrary(kIndex)>::Uninstall();
            UninstallFrom<kIndex - 1>();
        }
    }
};

namespace engine_install {

// Registers the types when made, before the install that follows it.
template <EngineLibrary kTop>
struct TypesFirst {
    TypesFirst() { RegisterEngineTypes<kTop>(); }
};

} // namespace engine_install

// The types of the libraries up to kTop (RegisterEngineTypes), then the
// installs of EngineInstall: for tests, tools and benchmarks that read files
// of those libraries without starting the engine. The types stay registered.
template <EngineLibrary kTop = kEngineTopLibrary, EngineLibrary kFirst = EngineLibrary(0)>
class EngineInstallWithTypes : engine_install::TypesFirst<kTop>, public EngineInstall<kTop, kFirst> {
};
