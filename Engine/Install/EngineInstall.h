#pragma once

// The composition root: the engine's libraries in the order they install.
// Each library exports, from its install file (render/RenderInstall.cpp):
//     void RegisterRenderTypes();   its type descriptions and the operations it
//                                   adds to them; touches nothing else and may
//                                   run any number of times
//     void InstallRender();         its seams and rows, no types
//     void UninstallRender();       puts back what the install replaced
// Adding a library is one line below, after the libraries it builds on.
// Nothing but this file and the libraries' own install files calls these.
//
// Two forms:
//     RegisterEngineTypes<EngineLibrary::eRender>();   the types only, for
//         tools, fuzz targets, benchmarks and tests that need descriptions
//         but no running engine
//     EngineInstall<EngineLibrary::eRender> mEngine;   the types of every
//         library first, then their installs, undone in reverse order when
//         the object goes
// Velmora and velmora-scripttest install every library (EngineInstall<>); a
// test names the libraries up to its own.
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
    X(Dlg) \
    X(Dialog) \
    X(Procedural) \
    X(Localization) \
    X(Media) \
    X(Services)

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
// order: reflection's start-up pass, then each library's own. Running it
// again builds nothing new.
template <EngineLibrary kTop = kEngineTopLibrary>
void RegisterEngineTypes()
{
    engine_install::RegisterTypesFrom<0, int(kTop)>();
}

// Registers the types of the libraries from the first up to and including
// kTop, then installs those from kFirst (the first, unless a test or a
// benchmark installs a few libraries over the ones it installed itself) up
// to kTop in order, for the object's lifetime, and uninstalls them in reverse
// order after; the types stay registered.
template <EngineLibrary kTop = kEngineTopLibrary, EngineLibrary kFirst = EngineLibrary(0)>
class EngineInstall {
    static_assert(kFirst <= kTop);

public:
    EngineInstall()
    {
        RegisterEngineTypes<kTop>();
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
