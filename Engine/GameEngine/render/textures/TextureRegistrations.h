#pragma once

// Builds the descriptions of the texture and the types around it (its handle,
// the map of its detail textures), so that lookups by name, Symbol and file
// extension find them. InstallRender calls it; idempotent.
void RegisterTextureTypes();
