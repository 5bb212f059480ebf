#pragma once

// The composition root: the engine's libraries in the order they install.
// Each library exports one install function, which registers its types and
// installs its seams and rows, and one uninstall, which puts back what was
// installed before (its types stay registered):
//     void InstallRender();   void UninstallRender();   in render/RenderInstall.cpp
// Adding a library is one line below, after the libraries it builds on.
// Velmora, velmora-scripttest, the tools, the benchmarks, the fuzz targets
// and the tests all install through this list; an executable installs every
// library it links, a test the libraries up to its own:
//     EngineInstall<EngineLibrary::eScene> mEngine;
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
    X(Navigation)

#define VELMORA_DECLARE_INSTALL(name) \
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

// The calls of one library; only those of the installed libraries are ever
// named, so a test links no library above its own.
template <EngineLibrary>
struct EngineLibraryCalls;
#define VELMORA_LIBRARY_CALLS(name) \
    template <> \
    struct EngineLibraryCalls<EngineLibrary::e##name> { \
        static void Install() { Install##name(); } \
        static void Uninstall() { Uninstall##name(); } \
    };
VELMORA_ENGINE_LIBRARIES(VELMORA_LIBRARY_CALLS)
#undef VELMORA_LIBRARY_CALLS

// Installs the libraries from the first up to and including kTop, in order,
// for the object's lifetime, and uninstalls them in reverse order after.
template <EngineLibrary kTop = EngineLibrary(int(EngineLibrary::eCount) - 1)>
class EngineInstall {
public:
    EngineInstall() { InstallFrom<0>(); }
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
        if constexpr (kIndex >= 0) {
            EngineLibraryCalls<EngineLibrary(kIndex)>::Uninstall();
            UninstallFrom<kIndex - 1>();
        }
    }
};
