#pragma once

// What device creation and shutdown call of renderer parts not built yet:
// the effect manager, the render-target pool and the vertex-declaration
// cache. Each does nothing (the effect manager only remembers that it was
// initialised, and its shutdown runs ShutdownEffectManager, which leaves a
// manager the device did not start alone); the part that builds the real one
// replaces its body here.

bool Z6EffectManagerImplExists();
// The effect manager's start-up; true.
bool Z6EffectManagerImplInitialize();
void Z6EffectManagerImplShutdown();
// `RenderTargetPool::ReleaseAll`: every pooled target and depth buffer.
void RenderTargetPoolReleaseAll();
// Every cached vertex declaration, and the cache emptied.
void ReleaseVertexDeclarations();
