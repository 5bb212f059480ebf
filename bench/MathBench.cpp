// Hot math of animation mixing and rendering against naive reference versions
// written here: Matrix4 multiply and inverse, quaternion Slerp, vector rotation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "BenchRandom.h"
#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"

namespace {

// Every input table holds this many entries, and the loops index with i % kCount, so a table of
// another size would be overrun or only partly used.
constexpr int kCount = 256;

using namespace bench_random;

// The fixed seed gives the engine's version and the naive one the same matrices on each run, so
// their times can be compared.
std::vector<Matrix4> RandomWorldMatrices()
{
    uint32_t state = 12345;
    std::vector<Matrix4> out(kCount);
    for (Matrix4& m : out) {
        // Scales stay within 0.5 to 2, away from zero, so that the matrices can be inverted.
        Vector3 scale(RandomFloat(state, 0.5f, 2), RandomFloat(state, 0.5f, 2), RandomFloat(state, 0.5f, 2));
        Vector3 trans(RandomFloat(state, -10, 10), RandomFloat(state, -10, 10), RandomFloat(state, -10, 10));
        Matrix4::Compose(m, scale, RandomRotation(state), trans);
    }
    return out;
}

std::vector<Quaternion> RandomRotations()
{
    uint32_t state = 777;
    std::vector<Quaternion> out(kCount);
    for (Quaternion& q : out)
        q = RandomRotation(state);
    return out;
}

// Naive references -------------------------------------------------------------

struct NaiveMatrix {
    // Row first, then column, the same indexing as Matrix4::m, which lets ToNaive copy element by
    // element.
    float m[4][4];
};

NaiveMatrix NaiveMultiply(const NaiveMatrix& a, const NaiveMatrix& b)
{
    NaiveMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

// Determinant of the 3x3 matrix left when one row and one column are struck out. It carries no
// sign: NaiveInverse applies the (-1)^(i+j) itself.
float NaiveMinor3(const NaiveMatrix& a, int skipRow, int skipCol)
{
    float s[3][3];
    // r counts kept rows and moves on only at the end of the body, which a skipped row never
    // reaches. With skipRow 1, rows 0, 2 and 3 of a land in rows 0, 1 and 2 of s.
    for (int i = 0, r = 0; i < 4; ++i) {
        if (i == skipRow)
            continue;
        for (int j = 0, c = 0; j < 4; ++j) {
            if (j == skipCol)
                continue;
            s[r][c++] = a.m[i][j];
        }
        ++r;
    }
    return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
           s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
}

// Textbook adjugate: sixteen 3x3 minors, each computed from scratch.
NaiveMatrix NaiveInverse(const NaiveMatrix& a)
{
    float det = 0;
    // Expansion along row 0, with signs + - + -. These four minors are computed again in the loop
    // below.
    for (int j = 0; j < 4; ++j)
        det += ((j & 1) ? -1.0f : 1.0f) * a.m[0][j] * NaiveMinor3(a, 0, j);
    NaiveMatrix r;
    // Writing to [j][i] transposes the cofactors, which turns them into the adjugate. The division
    // by det needs an invertible matrix; there is no test for zero.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[j][i] = (((i + j) & 1) ? -1.0f : 1.0f) * NaiveMinor3(a, i, j) / det;
    return r;
}

// b is taken by value because it may be negated. Both inputs are expected to be of unit length, so
// that their dot product is the cosine of the angle between them.
Quaternion NaiveSlerp(const Quaternion& a, Quaternion b, float t)
{
    double d = a.Dot(b);
    // q and -q are the same rotation; flipping b when the dot product is negative takes the
    // shorter arc and keeps theta within a quarter turn.
    if (d < 0) {
        d = -d;
        b = -b;
    }
    // Rounding can lift the dot product of two nearly equal quaternions just above 1, where acos
    // gives NaN.
    if (d > 1)
        d = 1;
    double theta = std::acos(d);
    double s = std::sin(theta);
    // For almost equal inputs s nears zero and the quotient would be 0/0, so plain linear weights
    // take over. Otherwise, with d = 0.7071 and t = 0.5, theta is pi/4 and both weights are 0.3827
    // / 0.7071 = 0.541.
    double wa = s > 1e-6 ? std::sin((1 - t) * theta) / s : 1 - t;
    double wb = s > 1e-6 ? std::sin(t * theta) / s : t;
    return Quaternion(static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
                      static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w));
}

// q·v·q* as two full Hamilton products.
Vector3 NaiveRotate(const Quaternion& q, const Vector3& v)
{
    // The vector goes in as a quaternion with w = 0. The conjugate equals the inverse only for a
    // unit q, so any other length would also scale the result.
    Quaternion r = q * Quaternion(v.x, v.y, v.z, 0) * q.Conjugate();
    return Vector3(r.x, r.y, r.z);
}

NaiveMatrix ToNaive(const Matrix4& m)
{
    NaiveMatrix n;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            n.m[i][j] = m.m[i][j];
    return n;
}

// Benchmarks --------------------------------------------------------------------

void BM_Matrix4Multiply(benchmark::State& state)
{
    const auto mats = RandomWorldMatrices();
    Matrix4 out;
    size_t i = 0;
    for (auto _ : state) {
        // Each matrix is multiplied by its neighbour, and the last one, 255, wraps round to 0.
        mats[i % kCount].Multiply(out, mats[(i + 1) % kCount]);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_Matrix4Multiply);

void BM_Matrix4MultiplyNaive(benchmark::State& state)
{
    // The conversion is done before the loop, so it is not part of the measured time.
    std::vector<NaiveMatrix> mats;
    for (const Matrix4& m : RandomWorldMatrices())
        mats.push_back(ToNaive(m));
    size_t i = 0;
    for (auto _ : state) {
        NaiveMatrix out = NaiveMultiply(mats[i % kCount], mats[(i + 1) % kCount]);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_Matrix4MultiplyNaive);

void BM_Matrix4Inverse(benchmark::State& state)
{
    const auto mats = RandomWorldMatrices();
    Matrix4 out;
    size_t i = 0;
    for (auto _ : state) {
        mats[i % kCount].Inverse(out);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_Matrix4Inverse);

void BM_Matrix4InverseGaussJordan(benchmark::State& state)
{
    const auto mats = RandomWorldMatrices();
    Matrix4 out;
    size_t i = 0;
    for (auto _ : state) {
        mats[i % kCount].InverseGaussJordan(out);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_Matrix4InverseGaussJordan);

void BM_Matrix4InverseNaive(benchmark::State& state)
{
    std::vector<NaiveMatrix> mats;
    for (const Matrix4& m : RandomWorldMatrices())
        mats.push_back(ToNaive(m));
    size_t i = 0;
    for (auto _ : state) {
        NaiveMatrix out = NaiveInverse(mats[i % kCount]);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_Matrix4InverseNaive);

void BM_QuaternionSlerp(benchmark::State& state)
{
    const auto rots = RandomRotations();
    Quaternion out;
    size_t i = 0;
    for (auto _ : state) {
        // t steps through 0, 1/16 up to 15/16 and never reaches 1. As 256 is a multiple of 16, a
        // pair always meets the same t: pair 17 is always blended at 1/16.
        Quaternion::Slerp(out, rots[i % kCount], rots[(i + 1) % kCount], static_cast<float>(i & 15) * (1.0f / 16));
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_QuaternionSlerp);

void BM_QuaternionSlerpNaive(benchmark::State& state)
{
    const auto rots = RandomRotations();
    size_t i = 0;
    for (auto _ : state) {
        Quaternion out = NaiveSlerp(rots[i % kCount], rots[(i + 1) % kCount], static_cast<float>(i & 15) * (1.0f / 16));
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_QuaternionSlerpNaive);

void BM_Vector3Rotate(benchmark::State& state)
{
    const auto rots = RandomRotations();
    Vector3 v(0.3f, -1.2f, 2.5f);
    size_t i = 0;
    for (auto _ : state) {
        // v is both input and output, so each rotation waits for the one before it: this times a
        // dependent chain, not independent calls that the processor could overlap. Rotation keeps
        // the length, about 2.79, apart from rounding.
        Quaternion::RotateVector(v, v, rots[i % kCount]);
        benchmark::DoNotOptimize(v);
        ++i;
    }
}
BENCHMARK(BM_Vector3Rotate);

void BM_Vector3RotateNaive(benchmark::State& state)
{
    const auto rots = RandomRotations();
    Vector3 v(0.3f, -1.2f, 2.5f);
    size_t i = 0;
    for (auto _ : state) {
        // The same dependent chain as in BM_Vector3Rotate, so the two times compare like with
        // like.
        v = NaiveRotate(rots[i % kCount], v);
        benchmark::DoNotOptimize(v);
        ++i;
    }
}
BENCHMARK(BM_Vector3RotateNaive);

} // namespace
