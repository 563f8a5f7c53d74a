#include "debris/debris_reach.h"

namespace orvo {

// P space: (uv.x * aspect, uv.y), frame height 1. s0, s2 and s3 are the piece's state texels.
const char* const kDebrisPieceReach = R"(
const float DCAM = 2.0;  // camera distance, frame heights

// A piece as the camera sees it.
struct Projected {
    float persp;  // nearer is bigger
    vec2 cp;      // centre, P space
    vec2 vP;      // velocity, P space per second
    float spd;
    float sz0;    // size at birth, projected
    float ext;    // reach: the piece draws nothing farther than this from cp
};

Projected projectPiece(vec4 s0, vec4 s2, vec4 s3)
{
    Projected p;
    vec2 C = vec2(aspect * 0.5, 0.5);
    p.persp = DCAM / max(DCAM + s3.x, 0.35);
    p.cp = C + (vec2(s0.x * aspect, s0.y) - C) * p.persp;
    p.vP = vec2(s0.z * aspect, s0.w) * p.persp;
    p.spd = length(p.vP);
    p.sz0 = s2.x * p.persp;
    p.ext = p.sz0 * (1.0 + mStretch * p.spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2 + p.spd * lastDt * 1.5;
    return p;
}
)";

}  // namespace orvo
