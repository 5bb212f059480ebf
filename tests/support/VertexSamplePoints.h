#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/math/Vector3.h"
#include "core/math/Z6VertexBufferSample.h"

namespace velmora_test {

// A vertex sample of its own data holding the points given, one per vertex.
template <class Sample>
Sample MakeSample(const std::vector<Vector3>& points)
{
    Sample sample;
    Z6VertexSampleDataBase* data = sample.MakeWritable();
    EXPECT_TRUE(data->Resize(int32_t(points.size())));
    for (size_t i = 0; i < points.size(); ++i) {
        float* v = data->GetVertex(int32_t(i));
        v[0] = points[i].x;
        v[1] = points[i].y;
        v[2] = points[i].z;
    }
    return sample;
}

// The first three floats of every vertex of a sample.
template <class Sample>
std::vector<Vector3> Points(const Sample& sample)
{
    std::vector<Vector3> points;
    for (int32_t i = 0; i < sample.GetVertexCount(); ++i) {
        const float* v = sample.GetData()->GetVertex(i);
        points.emplace_back(v[0], v[1], v[2]);
    }
    return points;
}

} // namespace velmora_test
