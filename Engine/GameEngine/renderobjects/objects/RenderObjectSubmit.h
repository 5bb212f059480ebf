#pragma once

class LinearHeap;
class RenderObjectInterface;
struct RenderSubmitContext;

// What a render object files when its class files nothing of its own: one
// opaque instance (group 3, layer 3) and one blended (group 1, layer 14), at
// its render layer, without an effect, so neither draws. False when the heap
// had no room for them.
bool SubmitBaseRenderInstances(RenderObjectInterface& object, const RenderSubmitContext& context);
bool SubmitBaseRenderInstances(LinearHeap& heap, RenderObjectInterface& object, const RenderSubmitContext& context);
