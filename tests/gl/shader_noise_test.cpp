// Hashes, value noise, simplex noise and their fractal sums on the GPU against a CPU port of the
// same formulas, in 32-bit float, at a few hundred points.
#include "support/gl_test_context.h"
#include "support/glsl_eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

using orvo::test::GlslProbe;
using orvo::test::ProbeArgs;
using orvo::test::Vec4;

namespace {

namespace cpu {

// Like GLSL fract, this gives a result in [0, 1) for negative inputs as well: fract(-0.25) = 0.75.
float fract(float x) { return x - std::floor(x); }

// The hashes' last fract, noting the largest value it was taken of: the GPU may round the steps
// before it differently (fused multiply-adds), by a few float steps of that value.
float hashFract(float v, float* scale) {
    // The scale pointer keeps the largest magnitude seen across every call that shares it.
    if (scale) *scale = std::fmax(*scale, std::fabs(v));
    return fract(v);
}

float hash11(float p, float* scale = nullptr) {
    p = fract(p * 0.1031f);
    p *= p + 33.33f;
    p *= p + p;
    return hashFract(p, scale);
}

struct Q {
    float x, y, z;
};

// The third component is taken from px again, not from a third coordinate.
Q hashSeed(float px, float py, float kx, float ky, float kz) { return {fract(px * kx), fract(py * ky), fract(px * kz)}; }

// The same dot product is added to all three components; callers pass a swizzle of q as the second
// vector, (y, z, x) in hash21 and hash22 but (y, x, z) in hash32.
Q addDot(Q q, float ax, float ay, float az) {
    const float d = q.x * (ax + 33.33f) + q.y * (ay + 33.33f) + q.z * (az + 33.33f);
    return {q.x + d, q.y + d, q.z + d};
}

float hash21(float px, float py, float* scale = nullptr) {
    Q q = hashSeed(px, py, 0.1031f, 0.1031f, 0.1031f);
    q = addDot(q, q.y, q.z, q.x);
    return hashFract((q.x + q.y) * q.z, scale);
}

void hash22(float px, float py, float out[2], float* scale) {
    Q q = hashSeed(px, py, 0.1031f, 0.1030f, 0.0973f);
    q = addDot(q, q.y, q.z, q.x);
    out[0] = hashFract((q.x + q.y) * q.z, scale);
    out[1] = hashFract((q.x + q.z) * q.y, scale);
}

void hash32(float px, float py, float out[3], float* scale) {
    Q q = hashSeed(px, py, 0.1031f, 0.1030f, 0.0973f);
    q = addDot(q, q.y, q.x, q.z);
    out[0] = hashFract((q.x + q.y) * q.z, scale);
    out[1] = hashFract((q.x + q.z) * q.y, scale);
    out[2] = hashFract((q.y + q.z) * q.x, scale);
}

float mix(float a, float b, float t) { return a + (b - a) * t; }

// Hashes the four lattice corners around p and blends them with smoothstep weights; at a lattice
// point the result is hash21 of that point.
float vnoise(float px, float py) {
    const float ix = std::floor(px), iy = std::floor(py);
    const float fx = fract(px), fy = fract(py);
    const float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
    const float bottom = mix(hash21(ix, iy), hash21(ix + 1, iy), ux);
    const float top = mix(hash21(ix, iy + 1), hash21(ix + 1, iy + 1), ux);
    return mix(bottom, top, uy);
}

// Five octaves with amplitudes 0.5 down to 0.03125 sum to 0.96875, so the final division rescales
// to the range of one vnoise. Between octaves the point is rotated by 0.5 rad, scaled by 2.03 and
// offset by 11.7.
float fbm2(float px, float py) {
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    float sum = 0, amplitude = 0.5f;
    for (int octave = 0; octave < 5; ++octave) {
        sum += amplitude * vnoise(px, py);
        const float rx = c * px - s * py, ry = s * px + c * py;
        px = rx * 2.03f + 11.7f;
        py = ry * 2.03f + 11.7f;
        amplitude *= 0.5f;
    }
    return sum / 0.96875f;
}

// This gives a value in [0, 289) for negative inputs as well: m289(-1) = 288.
float m289(float x) { return x - std::floor(x / 289.0f) * 289.0f; }
float perm(float x) { return m289((x * 34.0f + 1.0f) * x); }
float tis(float r) { return 1.79284291400159f - 0.85373472095314f * r; }
float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// 3D simplex noise, step for step as the library writes it.
float snoise(const float v[3]) {
    const float third = 1.0f / 3.0f, sixth = 1.0f / 6.0f;
    // Skews by 1/3 to find the lattice cell, then unskews by 1/6 back to the offset from its first
    // corner.
    const float skew = v[0] * third + v[1] * third + v[2] * third;
    float i[3] = {std::floor(v[0] + skew), std::floor(v[1] + skew), std::floor(v[2] + skew)};
    const float unskew = i[0] * sixth + i[1] * sixth + i[2] * sixth;
    float x0[3];
    for (int k = 0; k < 3; ++k) x0[k] = v[k] - i[k] + unskew;

    // g = step(x0.yzx, x0.xyz); l = 1 - g; i1 = min(g, l.zxy); i2 = max(g, l.zxy)
    const float g[3] = {x0[0] >= x0[1] ? 1.0f : 0.0f, x0[1] >= x0[2] ? 1.0f : 0.0f, x0[2] >= x0[0] ? 1.0f : 0.0f};
    const float l[3] = {1 - g[0], 1 - g[1], 1 - g[2]};
    const float lzxy[3] = {l[2], l[0], l[1]};
    float i1[3], i2[3], x1[3], x2[3], x3[3];
    for (int k = 0; k < 3; ++k) {
        i1[k] = std::fmin(g[k], lzxy[k]);
        i2[k] = std::fmax(g[k], lzxy[k]);
        x1[k] = x0[k] - i1[k] + sixth;
        x2[k] = x0[k] - i2[k] + third;
        x3[k] = x0[k] - 0.5f;
    }
    // The cell is wrapped only after the corner offsets are computed, so the perm inputs stay
    // below 289 plus small offsets.
    for (float& c : i) c = m289(c);

    const float* corners[4] = {x0, x1, x2, x3};
    const float n_ = 0.142857142857f;
    const float ns[3] = {2 * n_, 0.5f * n_ - 1, n_};
    float sum = 0;
    for (int k = 0; k < 4; ++k) {
        const float oz[4] = {0, i1[2], i2[2], 1}, oy[4] = {0, i1[1], i2[1], 1}, ox[4] = {0, i1[0], i2[0], 1};
        const float p = perm(perm(perm(i[2] + oz[k]) + i[1] + oy[k]) + i[0] + ox[k]);
        // j is p reduced into [0, 49); gx = floor(j / 7) and gy = j - 7·gx are grid coordinates
        // 0..6, which x and y then map into about -1..1.
        const float j = p - 49.0f * std::floor(p * ns[2] * ns[2]);
        const float gx = std::floor(j * ns[2]);
        const float gy = std::floor(j - 7.0f * gx);
        const float x = gx * ns[0] + ns[1];
        const float y = gy * ns[0] + ns[1];
        const float h = 1.0f - std::fabs(x) - std::fabs(y);
        // Where h ≤ 0, sh is -1, and x and y are folded across by their floor-based sign.
        const float sh = h <= 0 ? -1.0f : 0.0f;
        float grad[3] = {x + (std::floor(x) * 2 + 1) * sh, y + (std::floor(y) * 2 + 1) * sh, h};
        const float norm = tis(dot3(grad, grad));
        for (float& c : grad) c *= norm;
        // A corner contributes (0.6 - |x|²)⁴ and nothing when its squared distance exceeds 0.6.
        float m = std::fmax(0.6f - dot3(corners[k], corners[k]), 0.0f);
        m *= m;
        sum += m * m * dot3(grad, corners[k]);
    }
    return 42.0f * sum;
}

// The four octave amplitudes sum to 0.9375; the sum is divided by that and shifted from -1..1 into
// 0..1.
float fbm3(const float v[3]) {
    float p[3] = {v[0], v[1], v[2]};
    const float offset[3] = {5.1f, 1.7f, 9.3f};
    float sum = 0, amplitude = 0.5f;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * snoise(p);
        for (int k = 0; k < 3; ++k) p[k] = p[k] * 2.02f + offset[k];
        amplitude *= 0.5f;
    }
    return 0.5f + 0.5f * sum / 0.9375f;
}

}  // namespace cpu

// Points over a wide range, negative coordinates and lattice points included.
std::vector<ProbeArgs> samplePoints() {
    std::vector<ProbeArgs> points;
    // A fixed seed makes the points the same on every run; next() keeps the top 24 bits, so it
    // returns values in [0, 1).
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    // 80 points each within ±4, ±40 and ±300, then five diagonal lattice points, including -289
    // where m289 wraps.
    for (int i = 0; i < 240; ++i) {
        const float range = i < 80 ? 4.0f : (i < 160 ? 40.0f : 300.0f);
        points.push_back({{(next() * 2 - 1) * range, (next() * 2 - 1) * range, (next() * 2 - 1) * range}});
    }
    for (float v : {0.0f, 1.0f, -1.0f, 17.0f, -289.0f})
        points.push_back({{v, v, v}});
    return points;
}

// Distance on the unit circle: a hash near 0 and one near 1 are close.
float wrappedDistance(float a, float b) {
    // A hash near 0 and one near 1 count as close: wrappedDistance(0.02, 0.99) = min(0.97, 0.03) =
    // 0.03.
    const float d = std::fabs(a - b);
    return std::fmin(d, 1.0f - d);
}

}  // namespace

TEST(CommonNoise, HashesMatchTheirCpuFormulas) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    GlslProbe& probe = GlslProbe::get(R"glsl(
vec4 probe(int which, vec4 a, vec4 b) {
    if (which == 0) return vec4(hash11(a.x), hash21(a.xy), hash22(a.xy));
    return vec4(hash32(a.xy), vnoise(a.xy));
}
)glsl");
    ASSERT_TRUE(probe.ok()) << probe.log();
    const std::vector<ProbeArgs> points = samplePoints();
    const std::vector<Vec4> first = probe.run(0, points);
    const std::vector<Vec4> second = probe.run(1, points);
    ASSERT_EQ(first.size(), points.size());
    ASSERT_EQ(second.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float x = points[i].a[0], y = points[i].a[1];
        // Starting at 1 keeps the tolerance at least 8 float epsilons; the scale then grows over
        // all seven hashes at this point.
        float scale = 1;
        float h22[2], h32[3];
        cpu::hash22(x, y, h22, &scale);
        cpu::hash32(x, y, h32, &scale);
        const float expected[7] = {cpu::hash11(x, &scale), cpu::hash21(x, y, &scale), h22[0], h22[1], h32[0], h32[1], h32[2]};
        const float got[7] = {first[i][0], first[i][1], first[i][2], first[i][3], second[i][0], second[i][1], second[i][2]};
        // A handful of float steps of the value fract was taken of; a wrong formula is off by ~0.3.
        const float tolerance = 8 * scale * FLT_EPSILON;
        for (int k = 0; k < 7; ++k) {
            // Every hash must lie in [0, 1), as its final fract guarantees on the CPU.
            EXPECT_GE(got[k], 0.0f);
            EXPECT_LT(got[k], 1.0f);
            EXPECT_LT(wrappedDistance(got[k], expected[k]), tolerance) << "hash " << k << " at (" << x << ", " << y << ")";
        }
        // vnoise is compared by plain difference with a fixed 1e-2 tolerance, not by wrapped
        // distance.
        EXPECT_NEAR(second[i][3], cpu::vnoise(x, y), 1e-2f) << "vnoise at (" << x << ", " << y << ")";
    }
}

TEST(CommonNoise, SimplexAndFractalSumsMatchTheirCpuPorts) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    GlslProbe& probe = GlslProbe::get(R"glsl(
vec4 probe(int which, vec4 a, vec4 b) { return vec4(snoise(a.xyz), fbm3(a.xyz), fbm2(a.xy), vnoise(a.xy)); }
)glsl");
    ASSERT_TRUE(probe.ok()) << probe.log();
    const std::vector<ProbeArgs> points = samplePoints();
    const std::vector<Vec4> got = probe.run(0, points);
    ASSERT_EQ(got.size(), points.size());
    // The extremes start at opposite ends so that the first value updates both.
    float snoiseMin = 1, snoiseMax = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float v[3] = {points[i].a[0], points[i].a[1], points[i].a[2]};
        EXPECT_NEAR(got[i][0], cpu::snoise(v), 2e-3f) << "snoise at " << v[0] << ", " << v[1] << ", " << v[2];
        EXPECT_NEAR(got[i][1], cpu::fbm3(v), 2e-3f) << "fbm3 at " << v[0] << ", " << v[1] << ", " << v[2];
        EXPECT_NEAR(got[i][2], cpu::fbm2(v[0], v[1]), 4e-3f) << "fbm2 at " << v[0] << ", " << v[1];
        // fbm2 must stay within [0, 1), while fbm3 may stray up to 0.05 beyond 0..1.
        EXPECT_GE(got[i][2], 0.0f);
        EXPECT_LT(got[i][2], 1.0f);
        EXPECT_GT(got[i][1], -0.05f);
        EXPECT_LT(got[i][1], 1.05f);
        snoiseMin = std::min(snoiseMin, got[i][0]);
        snoiseMax = std::max(snoiseMax, got[i][0]);
    }
    // A real simplex pattern spans most of -1..1 over this many points.
    EXPECT_LT(snoiseMin, -0.5f);
    EXPECT_GT(snoiseMax, 0.5f);
}
