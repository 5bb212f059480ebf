#pragma once

// What device creation and shutdown call of renderer parts not built yet:
// the render-target pool. Each does nothing; the part that builds the real
// one replaces its body here.

// `RenderTargetPool::ReleaseAll`: every pooled target and depth buffer.
void RenderTargetPoolReleaseAll();
// Every vertex declaration of the buffers' declaration map, and the map emptied.
void ReleaseVertexDeclarations();
