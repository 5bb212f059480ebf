#pragma once

#include <memory>

#include "core/text/Symbol.h"

class Z6EffectBinaryData;

// The variant kinds an effect binary file may name, by the Symbol of the class
// name it stores. The bytecode kinds and our GLSL kind are known from the
// start; another kind adds itself with Register. Main thread only.
namespace EffectVariantClasses {

using Factory = std::unique_ptr<Z6EffectBinaryData> (*)();

// Adds or replaces the kind stored under the class name `name`.
void Register(const char* name, Factory factory);
// A new variant of the kind stored under `symbol`; null when none is known.
std::unique_ptr<Z6EffectBinaryData> Create(Symbol symbol);
// The Symbol a variant is written under; empty when its kind is not known.
Symbol Find(const Z6EffectBinaryData& variant);

} // namespace EffectVariantClasses
