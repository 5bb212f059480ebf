#pragma once

class Z6VertexArray;

// The two quads the full-screen passes draw: the unit quad, (0, 0, 1) to
// (1, 1, 1), and the screen quad, clip space shifted by half a pixel of the
// current resolution. Each is a vertex array of a static position buffer
// (slot 0, 3 floats) and texture-coordinate buffer (slot 1, 2 floats, (0, 1)
// (0, 0) (1, 0) (1, 1)), made once and filled again on every call.
namespace FullscreenQuads {

void Init();
// Releases both quads (at device shutdown).
void Release();
// Null before Init.
Z6VertexArray* GetUnitQuad();
Z6VertexArray* GetScreenQuad();
// Whether the screen quad, drawn over the whole of a width x height
// viewport, covers every pixel's centre with room to spare: the half-pixel
// shift is the back buffer's, so a viewport as large as the back buffer
// leaves its last column and row on the quad's edges. False before Init.
bool ScreenQuadCovers(int width, int height);

} // namespace FullscreenQuads
