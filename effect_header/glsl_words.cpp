/*
 * Tells whether a name is one GLSL claims for itself, by a linear search of two fixed word lists:
 * keywords with reserved words, then built-in functions. glslReservedAs checks the keywords first
 * and falls back to isGlslBuiltInFunction. It returns a phrase for a problem message, or nullptr.
 * Matching is exact and case-sensitive, so "Sin" or "MAIN" are not reserved.
 */
#include "effect_header/glsl_words.h"

namespace orvo::effect_header {

namespace {

// Besides true keywords this holds words GLSL only reserves, and "main", so glslReservedAs calls
// "main" a keyword.
const char* const kKeywords[] = {
    "attribute", "const", "uniform", "varying", "layout", "centroid", "flat", "smooth", "noperspective", "patch",
    "sample", "break", "continue", "do", "for", "while", "switch", "case", "default", "if", "else", "subroutine",
    "in", "out", "inout", "float", "double", "int", "void", "bool", "true", "false", "invariant", "precise",
    "discard", "return", "mat2", "mat3", "mat4", "dmat2", "dmat3", "dmat4", "vec2", "vec3", "vec4", "ivec2",
    "ivec3", "ivec4", "bvec2", "bvec3", "bvec4", "dvec2", "dvec3", "dvec4", "uint", "uvec2", "uvec3", "uvec4",
    "lowp", "mediump", "highp", "precision", "sampler1D", "sampler2D", "sampler3D", "samplerCube", "struct",
    "sampler2DRect", "sampler2DArray", "samplerBuffer", "isampler2D", "usampler2D", "sampler2DShadow",
    "common", "partition", "active", "asm", "class", "union", "enum", "typedef", "template", "this", "resource",
    "goto", "inline", "noinline", "public", "static", "extern", "external", "interface", "long", "short", "half",
    "fixed", "unsigned", "superp", "input", "output", "hvec2", "hvec3", "hvec4", "fvec2", "fvec3", "fvec4",
    "sizeof", "cast", "namespace", "using", "main"};

// Only the names listed here count as built-in functions; any other GLSL function's name gives
// false.
const char* const kBuiltIns[] = {
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh",
    "atanh", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt", "abs", "sign", "floor", "trunc", "round",
    "roundEven", "ceil", "fract", "mod", "modf", "min", "max", "clamp", "mix", "step", "smoothstep", "isnan",
    "isinf", "fma", "length", "distance", "dot", "cross", "normalize", "faceforward", "reflect", "refract",
    "matrixCompMult", "outerProduct", "transpose", "determinant", "inverse", "lessThan", "lessThanEqual",
    "greaterThan", "greaterThanEqual", "equal", "notEqual", "any", "all", "not", "texture", "textureSize",
    "texelFetch", "textureLod", "textureOffset", "textureGrad", "textureProj", "texture2D", "dFdx", "dFdy",
    "fwidth", "floatBitsToInt", "intBitsToFloat", "packUnorm2x16", "unpackUnorm2x16", "emit", "EmitVertex"};

}  // namespace

bool isGlslBuiltInFunction(std::string_view name) {
    for (const char* builtIn : kBuiltIns)
        if (name == builtIn) return true;
    return false;
}

const char* glslReservedAs(std::string_view name) {
    // Keywords are searched first, so a name on both lists would get the keyword phrase.
    for (const char* keyword : kKeywords)
        if (name == keyword) return "a GLSL keyword";
    // Both phrases are string literals, so the returned pointer stays valid for the program's
    // whole run.
    return isGlslBuiltInFunction(name) ? "a GLSL built-in function" : nullptr;
}

}  // namespace orvo::effect_header
