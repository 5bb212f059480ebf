#pragma once

#include "core/text/Symbol.h"

// Keys of an agent's sets that scenes read and write. The "Scene: ..." keys
// live in a record's scene-specific set ("Quaterion" is spelled as stored
// scenes spell it); "Runtime: Visible" is the agent's current visibility.
namespace AgentKeys {
inline const Symbol kSceneStartPosition{"Scene: Start Position"};
inline const Symbol kSceneStartQuaterion{"Scene: Start Quaterion"};
inline const Symbol kSceneStartVisibility{"Scene: Start Visibility"};
inline const Symbol kSceneTransient{"Scene: Transient"};
inline const Symbol kSceneAttached{"Scene: Attached"};
inline const Symbol kSceneAttachAgent{"Scene: Attach Agent"};
inline const Symbol kSceneAttachNode{"Scene: Attach Node"};
inline const Symbol kRuntimeVisible{"Runtime: Visible"};
} // namespace AgentKeys
