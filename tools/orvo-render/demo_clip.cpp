#include "demo_clip.h"

#include "demo_pose.h"
#include "demo_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace orvo::demo {

namespace {

// One pixel being built: premultiplied colour and the depth of its nearest solid surface.
struct Sample {
    double rgba[4] = {0, 0, 0, 0};
    double depth = -std::numeric_limits<double>::infinity();
};

// Adds a surface point with the given coverage: over what is there when it is nearer than the
// nearest solid surface so far, else under it. Parts overlap at the joints, and this keeps the
// nearer one in front whatever order they come in, with smooth edges.
void composite(Sample& sample, const Rgb& colour, double coverage, double depth) {
    const double c[4] = {colour[0] * coverage, colour[1] * coverage, colour[2] * coverage, coverage};
    if (depth >= sample.depth) {
        for (int i = 0; i < 4; ++i) sample.rgba[i] = c[i] + sample.rgba[i] * (1 - coverage);
        if (coverage > 0.5) sample.depth = depth;
    } else {
        const double open = 1 - sample.rgba[3];
        for (int i = 0; i < 4; ++i) sample.rgba[i] += c[i] * open;
    }
}

void drawPart(const BodyPart& part, const Pose& pose, int width, int height, std::vector<Sample>& samples) {
    const double unit = height;  // pixels per picture height
    const double r = std::max(part.ra, part.rb);
    const int x0 = std::max(0, static_cast<int>(std::floor((std::min(part.a.x, part.b.x) - r) * unit)) - 1);
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil((std::max(part.a.x, part.b.x) + r) * unit)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor((std::min(part.a.y, part.b.y) - r) * unit)) - 1);
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil((std::max(part.a.y, part.b.y) + r) * unit)) + 1);
    const double bx = part.b.x - part.a.x, by = part.b.y - part.a.y;
    const double lengthSquared = bx * bx + by * by, length = std::sqrt(lengthSquared);
    SurfacePoint point;
    point.part = &part;
    point.lengthUnits = length;
    if (length > 1e-9) point.axisX = bx / length, point.axisY = by / length;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double px = (x + 0.5) / unit, py = (y + 0.5) / unit;
            const double h = lengthSquared > 0 ? std::clamp(((px - part.a.x) * bx + (py - part.a.y) * by) / lengthSquared, 0.0, 1.0)
                                               : 0.0;
            const double dx = px - (part.a.x + bx * h), dy = py - (part.a.y + by * h);
            const double radius = part.ra + (part.rb - part.ra) * h;
            const double distance = std::sqrt(dx * dx + dy * dy);
            const double coverage = std::clamp(0.5 - (distance - radius) * unit, 0.0, 1.0);  // one-pixel edge
            if (coverage <= 0) continue;
            point.nx = std::clamp(dx / radius, -1.0, 1.0);
            point.ny = std::clamp(dy / radius, -1.0, 1.0);
            const double flat = point.nx * point.nx + point.ny * point.ny;
            if (flat > 1) point.nx /= std::sqrt(flat), point.ny /= std::sqrt(flat);
            point.nz = std::sqrt(std::max(0.0, 1 - point.nx * point.nx - point.ny * point.ny));
            point.along = h;
            point.across = std::clamp((dy * point.axisX - dx * point.axisY) / radius, -1.0, 1.0);
            const double depth = part.a.z + (part.b.z - part.a.z) * h + point.nz * radius;
            composite(samples[static_cast<size_t>(y) * width + x], shadeSurface(point, pose), coverage, depth);
        }
    }
}

}  // namespace

host::Image renderDemoFrame(int width, int height, double seconds) {
    host::Image image(width, height);
    if (image.empty()) return image;
    Pose pose = poseAt(seconds, static_cast<double>(width) / height);
    // Far parts first, so the under-compositing of nearer-first pixels is the rare case.
    std::stable_sort(pose.parts.begin(), pose.parts.end(), [](const BodyPart& p, const BodyPart& q) {
        return p.a.z + p.b.z < q.a.z + q.b.z;
    });

    std::vector<Sample> samples(static_cast<size_t>(width) * height);
    for (const BodyPart& part : pose.parts) drawPart(part, pose, width, height, samples);
    for (size_t i = 0; i < samples.size(); ++i)
        for (int c = 0; c < 4; ++c)
            image.rgba[i * 4 + c] = static_cast<std::uint8_t>(std::lround(std::clamp(samples[i].rgba[c], 0.0, 1.0) * 255));
    return image;
}

}  // namespace orvo::demo
