#pragma once

// Builds the descriptions of the container instances whose element types are
// described so far (numbers, String, Symbol, the math values). The start-up registration
// calls it; the owners of other element types describe their own instances.
void RegisterContainerDescriptions();
