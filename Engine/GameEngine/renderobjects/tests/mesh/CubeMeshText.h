#pragma once

#include <string>
#include <vector>

namespace mesh_test {

// The mesh description of a cube of side 2 × `half` around the origin, each
// face the whole texture, wound counter-clockwise seen from outside (the
// meshes' front faces: the draw culls clockwise ones). Its twelve
// triangles are shared in order among triangle sets, one for each texture
// name given (twelve divided by their count, the last set taking the rest).
inline std::string CubeMeshText(float half, const std::vector<std::string>& setTextures)
{
    std::string text;
    std::vector<std::string> triangles;
    const auto number = [](float f) { return std::to_string(f); };
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const int base = int(triangles.size()) * 2;
            for (int corner = 0; corner < 4; ++corner) {
                float p[3], n[3] = {0, 0, 0};
                p[axis] = side * half;
                p[u] = corner & 1 ? half : -half;
                p[v] = corner & 2 ? half : -half;
                n[axis] = side;
                text += "v " + number(p[0]) + " " + number(p[1]) + " " + number(p[2]) + " " + number(n[0]) + " " +
                        number(n[1]) + " " + number(n[2]) + " " + std::to_string(corner & 1) + " " +
                        std::to_string(corner >> 1) + "\n";
            }
            const std::string a = std::to_string(base), b = std::to_string(base + 1), c = std::to_string(base + 2),
                              d = std::to_string(base + 3);
            // (u, v) turn towards +axis: the negative face takes the other winding.
            if (side < 0) {
                triangles.push_back("tri " + a + " " + c + " " + b + "\n");
                triangles.push_back("tri " + b + " " + c + " " + d + "\n");
            } else {
                triangles.push_back("tri " + a + " " + b + " " + c + "\n");
                triangles.push_back("tri " + b + " " + d + " " + c + "\n");
            }
        }
    const size_t sets = setTextures.empty() ? 1 : setTextures.size();
    const size_t perSet = triangles.size() / sets;
    for (size_t set = 0; set < sets; ++set) {
        text += "set" + (setTextures.empty() ? std::string() : " " + setTextures[set]) + "\n";
        const size_t end = set + 1 == sets ? triangles.size() : (set + 1) * perSet;
        for (size_t t = set * perSet; t < end; ++t)
            text += triangles[t];
    }
    return text;
}

} // namespace mesh_test
