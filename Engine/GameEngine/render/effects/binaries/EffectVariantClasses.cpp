/*
 * Keeps a table that ties a stored class Symbol to a factory and to the C++ type the factory
 * makes. Reading a binary goes from Symbol to new object through Create, and writing goes from
 * object back to Symbol through Find, so both directions depend on the same entries.
 */
#include "render/effects/binaries/EffectVariantClasses.h"

#include <typeinfo>
#include <vector>

#include "render/effects/binaries/Z6EffectBinaryDataGlsl.h"

namespace {

struct Entry {
    Symbol mSymbol;
    EffectVariantClasses::Factory mFactory;
    const std::type_info* mpType;
};

template <class T>
std::unique_ptr<Z6EffectBinaryData> Make()
{
    return std::make_unique<T>();
}

std::vector<Entry>& Entries()
{
    // Built on the first call, so a Register made during static initialization still finds the
    // three built-in kinds in place.
    static std::vector<Entry> entries = {
        {Symbol("Z6EffectBinaryDataCg"), &Make<Z6EffectBinaryDataCg>, &typeid(Z6EffectBinaryDataCg)},
        {Symbol("Z6EffectBinaryDataHlsl_D3D"), &Make<Z6EffectBinaryDataHlsl_D3D>, &typeid(Z6EffectBinaryDataHlsl_D3D)},
        {Symbol("Z6EffectBinaryDataGlsl"), &Make<Z6EffectBinaryDataGlsl>, &typeid(Z6EffectBinaryDataGlsl)},
    };
    return entries;
}

} // namespace

void EffectVariantClasses::Register(const char* name, Factory factory)
{
    const Symbol symbol(name);
    // The factory is run once and its object dropped at once, just to learn the dynamic type; it
    // must therefore return an object, not null.
    const std::type_info* type = &typeid(*factory());
    for (Entry& entry : Entries())
        if (entry.mSymbol == symbol) {
            // Replacing in place keeps one entry per Symbol, so a later registration also takes
            // over a built-in kind.
            entry = {symbol, factory, type};
            return;
        }
    Entries().push_back({symbol, factory, type});
}

std::unique_ptr<Z6EffectBinaryData> EffectVariantClasses::Create(Symbol symbol)
{
    for (const Entry& entry : Entries())
        if (entry.mSymbol == symbol)
            return entry.mFactory();
    return nullptr;
}

Symbol EffectVariantClasses::Find(const Z6EffectBinaryData& variant)
{
    // typeid compares the exact dynamic type: a class derived from a registered one does not match
    // its base's entry and needs its own.
    for (const Entry& entry : Entries())
        if (*entry.mpType == typeid(variant))
            return entry.mSymbol;
    return Symbol();
}
