#pragma once

// Builds the descriptions of the cache record, the handle base and the shared
// pointer type, so that lookups by name and Symbol find them. The start-up
// registration calls it after MetaClassDescription::RegisterAll; the owners
// of resource types describe their own Handle<T> and HandleLock<T> instances.
void RegisterResourceTypes();
