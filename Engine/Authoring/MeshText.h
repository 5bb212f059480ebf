#pragma once

#include <string>

class D3DMesh;

// Meshes described in text, for the mesh tool, tests, fuzz seeds and the
// sample game. Two forms, each read into a mesh of 16-bit indices with a
// position buffer, and normal and texture-coordinate buffers when given.
//
// The engine's own form, one statement a line ('#' starts a comment):
//   name NAME            the resource name (default: the caller's)
//   v X Y Z [NX NY NZ [U V]]
//                        a vertex; every vertex gives the same parts
//   set [TEXTURE]        starts a triangle set, with TEXTURE (a ".d3dtx"
//                        name) as its diffuse texture
//   tri A B C            a triangle of the current set, vertices from 0
//   octree               the current set carries a triangle octree
//   animated N           the first N vertices take part in vertex animation
//   alpha                a vertex-alpha buffer, every vertex 1
//   smooth               a smooth-normal buffer, welded by position
//   palette BONE...      a bone palette naming skeleton bones (at most 28);
//                        the sets that follow draw through it, earlier ones
//                        through the first palette
//   skin I W [I W [I W [I W]]]
//                        the vertex above blends palette entries I by
//                        weights W that add up to 1; every vertex gives a
//                        skin line or none does (a skinned, deformable mesh
//                        with blend weight and blend index buffers)
//
// Wavefront OBJ: "v", "vn", "vt" and "f" (polygons fanned into triangles,
// indices from 1 or negative from the end, forms "v", "v/t", "v//n",
// "v/t/n"); "usemtl NAME" starts a triangle set textured by NAME (".d3dtx"
// added when NAME has no extension); other statements are ignored.
//
// The mesh needs a render device for its buffers. False with `error` naming
// the problem (and its line) otherwise.
bool BuildMeshFromText(const std::string& text, const std::string& name, D3DMesh& mesh, std::string& error);
bool BuildMeshFromObj(const std::string& text, const std::string& name, D3DMesh& mesh, std::string& error);
