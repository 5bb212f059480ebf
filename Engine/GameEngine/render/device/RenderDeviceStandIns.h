#pragma once

// What device creation and shutdown call of renderer parts not built yet:
// the render-target pool and the vertex-declaration cache, each doing
// nothing (the part that builds the real one replaces its body here); and
// the effect manager's start-up and whether it runs, over the manager itself.

// A manager is installed.
bool Z6EffectManagerImplExists();
// Z6EffectManagerImpl::Initialize.
bool Z6EffectManagerImplInitialize();
// `RenderTargetPool::ReleaseAll`: every pooled target and depth buffer.
void RenderTargetPoolReleaseAll();
// Every cached vertex declaration, and the cache emptied.
void ReleaseVertexDeclarations();
