// The pieces' hash h21, one text spliced into the simulation and the render programs.
//
// The debris feeds it large arguments: the seed runs up to about 6,200 over its 9,973-frame
// cycle and the blink slot floor(ptime * 15) up to 61,439. A float product such as
// fract(seed * 456.21) keeps only the few fraction bits left at that size, so the values would
// repeat after a minute of debris. Mixing the arguments' bit patterns with integer arithmetic,
// which GLSL defines exactly (wrapping at 2^32), loses nothing at any size and gives the same
// value on every driver for the same float arguments.
#pragma once

namespace orvo {

inline constexpr const char* kDebrisHashGlsl = R"(// Bijective 32-bit mixer: xor-shifts and odd multipliers, every bit reaching every other.
uint h21Mix(uint x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// A random value in [0, 1) with 24 bits, from the bit patterns of both components.
float h21(vec2 p)
{
    uvec2 q = floatBitsToUint(p);
    uint h = h21Mix(q.x ^ h21Mix(q.y + 0x9e3779b9u));
    return float(h >> 8u) * (1.0 / 16777216.0);
}
)";

}  // namespace orvo
