#pragma once

#include <string>

class WalkBoxes;

// Walk boxes described in text, for the walk-box tool, tests and fuzz seeds.
// Two forms; each fills the vertices, the stored triangles and the quads
// (indices are checked), then builds the topology, so that a file written
// from it holds derived values as the engine makes them.
//
// The engine's own form, one statement a line ('#' starts a comment); numbers
// are written the C way, whatever the locale:
//   name NAME            the stored name (a load replaces it by the file's)
//   v X Y Z              a vertex; vertices count from 0
//   vflags N             the flag word of the vertex above
//   tri A B C            a stored triangle with corners A, B, C
//   flags N              the flag word of the triangle above (bit 0x20
//                        disabled, 0x800 not pickable; 0x40 is derived)
//   buddy N              the other triangle of the above's quad
//   quad A B C D         a quad, stored as one: a load turns it into the
//                        triangles (A, B, C) and (D, C, B)
//
// Wavefront OBJ: "v" and "f" (indices from 1 or negative from the end, forms
// "v", "v/t", "v//n", "v/t/n"); a face of three corners is a triangle, one of
// four a quad (the loop p0 p1 p2 p3 as the quad p0 p1 p3 p2, whose triangles
// keep the loop's winding), a larger one a fan of triangles; other statements
// are ignored.
//
// False with `error` naming the problem (and its line) otherwise.
bool BuildWalkBoxesFromText(const std::string& text, WalkBoxes& boxes, std::string& error);
bool BuildWalkBoxesFromObj(const std::string& text, WalkBoxes& boxes, std::string& error);
