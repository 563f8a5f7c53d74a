#include "demo_clip.h"

#include "demo_pose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace orvo::demo {

namespace {

using Rgb = std::array<double, 3>;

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

// Fabric-like detail that rides with the body: two octaves of noise in body coordinates.
double surfaceDetail(Point local) {
    return 0.6 * valueNoise(local.x * 55, local.y * 55) + 0.4 * valueNoise(local.x * 140 + 7, local.y * 140 + 3);
}

// The picture's colour at one point of a part, straight RGB before lighting.
Rgb albedo(const BodyPart& part, Point p, double along, double facing, Point hip) {
    const Point local{p.x - hip.x, p.y - hip.y};
    const double grain = 0.88 + 0.24 * surfaceDetail(local);
    Rgb c{};
    switch (part.material) {
        case Material::Skin: c = {0.87, 0.66, 0.52}; break;
        case Material::Shirt: {
            // Stripes across the body (torso) or sleeve, and a dark belt at the waist.
            const bool torso = part.radius > 0.06;
            const double stripe = std::sin(along * 2 * kPi * (torso ? 7.0 : 3.0)) > 0.3 ? 1.0 : 0.72;
            c = {0.22 * stripe, 0.38 * stripe, 0.78 * stripe};
            if (torso && along < 0.1) c = {0.28, 0.17, 0.08};
            break;
        }
        case Material::Trousers: c = {0.25, 0.25, 0.32}; break;
        case Material::Shoe: c = {0.12, 0.09, 0.07}; break;
        case Material::Head: {
            const double dx = (p.x - part.a.x) / part.radius * facing, dy = (p.y - part.a.y) / part.radius;
            c = {0.87, 0.66, 0.52};
            if (dy < -0.25 || (dx < -0.35 && dy < 0.35)) c = {0.24, 0.14, 0.08};  // hair, top and back
            const double eye = std::hypot(dx - 0.5, dy + 0.08);
            if (eye < 0.13) c = {0.05, 0.05, 0.08};
            if (std::abs(dy - 0.45) < 0.06 && dx > 0.25 && dx < 0.65) c = {0.55, 0.22, 0.2};  // mouth
            break;
        }
    }
    const double shade = part.farSide ? 0.72 : 1.0;
    return {c[0] * grain * shade, c[1] * grain * shade, c[2] * grain * shade};
}

// Lit colour of a capsule seen as a rounded solid, light from the upper left.
Rgb shade(const Rgb& base, double ux, double uy) {
    const double nz = std::sqrt(std::max(0.0, 1 - ux * ux - uy * uy));
    const double lx = -0.45, ly = -0.65, lz = 0.61;  // unit vector, y down
    const double diffuse = std::max(0.0, ux * lx + uy * ly + nz * lz);
    const double hx = lx, hy = ly, hz = lz + 1, hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    const double specular = std::pow(std::max(0.0, (ux * hx + uy * hy + nz * hz) / hl), 24) * 0.3;
    Rgb out{};
    for (int i = 0; i < 3; ++i) out[i] = std::min(1.0, base[i] * (0.3 + 0.8 * diffuse) + specular);
    return out;
}

}  // namespace

host::Image renderDemoFrame(int width, int height, double seconds) {
    host::Image image(width, height);
    if (image.empty()) return image;
    const double unit = height;  // pixels per picture-height unit
    const Pose pose = poseAt(seconds, static_cast<double>(width) / height);

    std::vector<double> premultiplied(static_cast<size_t>(width) * height * 4, 0.0);
    for (const BodyPart& part : pose.parts) {
        const double r = part.radius;
        const int x0 = std::max(0, static_cast<int>(std::floor((std::min(part.a.x, part.b.x) - r) * unit)) - 1);
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil((std::max(part.a.x, part.b.x) + r) * unit)) + 1);
        const int y0 = std::max(0, static_cast<int>(std::floor((std::min(part.a.y, part.b.y) - r) * unit)) - 1);
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil((std::max(part.a.y, part.b.y) + r) * unit)) + 1);
        const double bx = part.b.x - part.a.x, by = part.b.y - part.a.y;
        const double lengthSquared = bx * bx + by * by;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const Point p{(x + 0.5) / unit, (y + 0.5) / unit};
                const double h =
                    lengthSquared > 0 ? std::clamp(((p.x - part.a.x) * bx + (p.y - part.a.y) * by) / lengthSquared, 0.0, 1.0)
                                      : 0.0;
                const double dx = p.x - (part.a.x + bx * h), dy = p.y - (part.a.y + by * h);
                const double distance = std::sqrt(dx * dx + dy * dy);
                const double coverage = std::clamp(0.5 - (distance - r) * unit, 0.0, 1.0);  // one-pixel edge
                if (coverage <= 0) continue;
                const Rgb lit = shade(albedo(part, p, h, pose.facing, pose.hip), dx / r, dy / r);
                double* out = &premultiplied[(static_cast<size_t>(y) * width + x) * 4];
                for (int i = 0; i < 3; ++i) out[i] = lit[i] * coverage + out[i] * (1 - coverage);
                out[3] = coverage + out[3] * (1 - coverage);
            }
        }
    }
    for (size_t i = 0; i < premultiplied.size(); ++i)
        image.rgba[i] = static_cast<std::uint8_t>(std::lround(std::clamp(premultiplied[i], 0.0, 1.0) * 255));
    return image;
}

}  // namespace orvo::demo
