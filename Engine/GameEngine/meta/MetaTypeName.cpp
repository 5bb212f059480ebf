/*
 * Builds reflection type names and interns them in one process-wide set, so callers can keep the
 * returned pointers. The compose functions assemble a string, treat a null part as empty text and
 * finish in MetaInternTypeName, which takes the lock.
 */
#include "meta/MetaTypeName.h"

#include <mutex>
#include <set>
#include <string>

namespace {

struct NameStore {
    std::mutex mLock;
    // A std::set never moves its elements, so a returned c_str() stays valid while other names are
    // added. std::less<> lets find take a string_view without building a string.
    std::set<std::string, std::less<>> mNames;
};

// Never destroyed: descriptions may still point at these texts during exit.
NameStore& GetNameStore()
{
    static NameStore* const store = new NameStore;
    return *store;
}

} // namespace

const char* MetaInternTypeName(std::string_view name)
{
    NameStore& store = GetNameStore();
    std::lock_guard<std::mutex> guard(store.mLock);
    auto it = store.mNames.find(name);
    if (it == store.mNames.end())
        it = store.mNames.emplace(name).first;
    return it->c_str();
}

const char* MetaComposeTemplateTypeName(const char* templateName, std::initializer_list<const char*> arguments)
{
    std::string name = templateName ? templateName : "";
    name += '<';
    // The flag keeps a comma from the front: "Map" with "int" and "String" gives
    // "Map<int,String>", and no arguments give "Map<>".
    bool first = true;
    for (const char* argument : arguments) {
        if (!first)
            name += ',';
        name += argument ? argument : "";
        first = false;
    }
    name += '>';
    return MetaInternTypeName(name);
}

const char* MetaComposeNestedTypeName(const char* outerName, const char* innerName)
{
    std::string name = outerName ? outerName : "";
    name += "::";
    name += innerName ? innerName : "";
    return MetaInternTypeName(name);
}

const char* MetaComposePointerTypeName(const char* pointeeName)
{
    std::string name = pointeeName ? pointeeName : "";
    name += '*';
    return MetaInternTypeName(name);
}
