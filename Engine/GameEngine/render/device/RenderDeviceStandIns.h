#pragma once

// What the device layer calls of renderer parts not built yet. Each does
// nothing; the part that builds the real one replaces its body here.

// Every vertex declaration of the buffers' declaration map, and the map emptied.
void ReleaseVertexDeclarations();
