#pragma once

class AnimOrChore;
class MetaClassDescription;

// Operation 13 (load dependent resources) of one object through its
// description; a failure writes the object's name, when its name operation
// (24) gives one, followed by ": Failed to load all dependant resources.\n".
// False when the operation failed.
bool LoadDependentResources(void* object, MetaClassDescription* type, void* userData);
bool LoadDependentResources(AnimOrChore& value, void* userData);
