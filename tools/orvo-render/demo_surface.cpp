#include "demo_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvo::demo {

namespace {

constexpr double kPi = 3.14159265358979323846;

double hash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFFu) / 65535.0;
}

// Smooth value noise in 0..1, one cell per unit.
double valueNoise(double x, double y) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    double fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const double top = hash(ix, iy) + (hash(ix + 1, iy) - hash(ix, iy)) * fx;
    const double bottom = hash(ix, iy + 1) + (hash(ix + 1, iy + 1) - hash(ix, iy + 1)) * fx;
    return top + (bottom - top) * fy;
}

struct Direction {
    double x, y, z;
};

Direction unit(double x, double y, double z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    return {x / l, y / l, z / l};
}

struct Finish {
    Rgb albedo;
    double specular;   // strength of the key light's highlight
    double shininess;  // its sharpness
};

Finish finishOf(Material m) {
    switch (m) {
        case Material::Skin:
        case Material::Face: return {{0.93, 0.74, 0.62}, 0.35, 28};
        case Material::Hair: return {{0.50, 0.36, 0.25}, 0.30, 14};
        case Material::Shirt: return {{0.95, 0.94, 0.90}, 0.10, 8};
        case Material::Trousers: return {{0.80, 0.77, 0.72}, 0.08, 8};
        case Material::Belt: return {{0.58, 0.48, 0.40}, 0.40, 30};
        case Material::Shoe: return {{0.48, 0.44, 0.42}, 0.55, 40};
    }
    return {{0.8, 0.8, 0.8}, 0.1, 8};
}

// Distance on the unit sphere between a direction and a feature's direction.
double apart(double x, double y, double z, double fx, double fy, double fz) {
    const double l = std::sqrt(fx * fx + fy * fy + fz * fz);
    return std::sqrt((x - fx / l) * (x - fx / l) + (y - fy / l) * (y - fy / l) + (z - fz / l) * (z - fz / l));
}

// Eyes, brows, mouth and hairline, painted on the head in the head's own frame (x to the
// performer's left, y up, z forward).
Rgb faceColour(Rgb skin, double x, double y, double z) {
    const Rgb hair = finishOf(Material::Hair).albedo;
    if (y > 0.62 || z < -0.2 || (y > 0.42 && z < 0.55)) return hair;
    for (double side : {1.0, -1.0}) {
        const double eye = apart(x, y, z, side * 0.36, 0.12, 0.92);
        if (eye < 0.07) return {0.32, 0.24, 0.2};
        if (eye < 0.12) return {0.95, 0.93, 0.9};
        if (std::abs(y - 0.3) < 0.045 && std::abs(x - side * 0.36) < 0.16 && z > 0) return hair;
    }
    if (std::abs(y + 0.42) < 0.05 && std::abs(x) < 0.2 && z > 0) return {0.78, 0.46, 0.42};
    return skin;
}

}  // namespace

Rgb shadeSurface(const SurfacePoint& point, const Pose& pose) {
    const BodyPart& part = *point.part;
    const Finish finish = finishOf(part.material);
    double nx = point.nx, ny = point.ny, nz = point.nz;
    Rgb albedo = finish.albedo;

    if (part.folds > 0) {
        // Folds run across the part, slanting a little, and bunch up towards its end (knees,
        // elbows); the normal tilts along the part with each fold, so they catch the light.
        const double wobble = 1.6 * valueNoise(point.along * 4 + part.folds * 7, point.across * 1.5 + 2);
        const double phase = 2 * kPi * (part.folds * point.along + 0.3 * point.across) + wobble;
        const double tilt = (0.05 + 0.12 * point.along) * std::cos(phase);
        nx += point.axisX * tilt;
        ny += point.axisY * tilt;
        const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= l, ny /= l, nz /= l;
        const double crease = 0.94 + 0.06 * std::sin(phase);
        const double weave = 0.94 + 0.12 * valueNoise(point.along * point.lengthUnits * 30, point.across * 2 + 3.7);
        for (double& c : albedo) c *= crease * weave;
    }
    if (part.material == Material::Face || part.material == Material::Hair) {
        // The head's frame from the picture's: undo the body's turn.
        const double lx = std::cos(pose.yaw), lz = -std::sin(pose.yaw);
        const double fx = std::sin(pose.yaw), fz = std::cos(pose.yaw);
        const double hx = nx * lx + nz * lz, hy = -ny, hz = nx * fx + nz * fz;
        if (part.material == Material::Face && point.along < 0.05) albedo = faceColour(albedo, hx, hy, hz);
        if (part.material == Material::Hair) {
            const double strands = 0.85 + 0.3 * valueNoise(std::atan2(hx, hz) * 14, hy * 3);
            for (double& c : albedo) c *= strands;
        }
    }

    // The stage rig, light directions in picture space (y down, z towards the viewer).
    const Direction key = unit(-0.45, -0.55, 0.70), fill = unit(0.62, -0.1, 0.78);
    const Direction halfway = unit(key.x, key.y, key.z + 1);  // between the key and the viewer
    const double keyLight = std::max(0.0, nx * key.x + ny * key.y + nz * key.z);
    const double fillLight = std::max(0.0, nx * fill.x + ny * fill.y + nz * fill.z);
    const double highlight =
        finish.specular * std::pow(std::max(0.0, nx * halfway.x + ny * halfway.y + nz * halfway.z), finish.shininess);
    // The back light, above and behind on the right, grazes the edges that face it; every edge
    // glows a little besides (the haze of a lit stage).
    const double rim = std::pow(std::max(0.0, nx * 0.7 - ny * 0.5), 1.5) * std::pow(1 - nz, 2) * 1.6 +
                       0.25 * std::pow(1 - nz, 3);

    const Rgb keyColour{1.0, 0.96, 0.9}, fillColour{0.72, 0.8, 0.95}, rimColour{0.95, 0.97, 1.0};
    Rgb out{};
    for (int i = 0; i < 3; ++i) {
        const double lit = 0.1 + 1.05 * keyLight * keyColour[i] + 0.3 * fillLight * fillColour[i];
        out[i] = std::clamp(albedo[i] * lit + rim * rimColour[i] * 0.8 + highlight, 0.0, 1.0);
    }
    return out;
}

}  // namespace orvo::demo
