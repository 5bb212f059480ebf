#pragma once

#include <cstdint>

#include "core/text/String.h"

class MetaClassDescription;

// The resource operations of node-graph lines: a "lang" record reads no
// file, it finds its line in the databases and points at it there.
namespace language_res_operations {

// The id a "lang" resource name stands for: the decimal digits before the
// extension, unsigned and range-checked, so every name
// LanguageRes::GetResourceName writes reads back; 0 (no line) for anything
// else.
uint32_t IDOfResourceName(const String& name);

// Installs Load, ExistsResource, Lock, Unlock, GetLength,
// LoadDependentResources and SetupChoreResource on the line's description.
void Install(MetaClassDescription* description);

} // namespace language_res_operations
