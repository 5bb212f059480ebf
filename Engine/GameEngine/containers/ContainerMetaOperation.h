#pragma once

// Containers declare their reflection operations here without depending on
// the reflection system: the types are only named, and the bodies are
// defined with the container descriptions in meta/.
class MetaClassDescription;
struct MetaMemberDescription;
enum MetaOpResult : int;

// The shape of every reflection operation (object, its description, the
// member it was reached through, the operation's data).
#define VELMORA_CONTAINER_META_OP(NAME) \
    static MetaOpResult NAME(void* pObj, MetaClassDescription* pClassDescription, \
                             MetaMemberDescription* pContextDescription, void* pUserData)
