// The ten debris materials: how pieces fly (simulation fields) and how they are drawn (render
// fields). Field names are the names of the uniforms they feed. Lengths in frame heights,
// times in seconds.
#pragma once

#include <cstdint>

namespace orvo {

class PassProgram;

struct DebrisMaterial {
    float mG;         // gravity at birth; [0, 0.5) means drift (0.02..0.14 per piece); negative rises
    float mTau;       // air-drag time constant of a middle-sized piece
    float mInherit;   // share of the body's surface velocity taken at birth
    float mPop;       // outward pop speed along the silhouette normal
    float mSpin;      // in-plane spin scale at birth, radians per second
    float mFlutA;     // flutter amplitude (side sway)
    float mFlutW;     // flutter angular frequency, radians per second of age; 0 = off
    float mStretch;   // stretch along the travel per unit of speed
    float mExpand;    // growth over life: 1 + mExpand times at the end
    float mTwinkle;   // flicker of light and spark pieces, 0..1
    float mAdditive;  // emissive share of the cloud shape
    float mLife;      // base lifetime
    float mSizeMin;   // smallest typical half-width
    float mSizeMax;   // largest typical half-width
    float mSpawn;     // birth-rate multiplier
    float mDrip;      // > 0: pieces may drip from slow, downward-facing edges
    float mQuant;     // > 0.5: pieces snap to a grid of their own size
    float mTurb;      // random buffeting
    std::int32_t mShape;  // how a piece is drawn, 0..8 (any other value draws the pixel block)
    float mSizeBy;    // violent motion shifts the size: + toward mSizeMax, - toward mSizeMin
    float mRest;      // restitution on body, floor and frame sides
    float mFric;      // friction on body and floor
    float mCollide;   // collision strength; 0 passes through everything
};

// A flat record of 23 four-byte fields, in the order of the uniforms they feed.
static_assert(sizeof(DebrisMaterial) == 23 * 4, "material record must be 23 four-byte fields");

constexpr int kMaterialRows = 10;

// Rows in the order of the Material option from "Fragment" (row 0) to "Digital" (row 9).
extern const DebrisMaterial kMaterialTable[kMaterialRows];

// Row names as the Material option shows them.
extern const char* const kMaterialNames[kMaterialRows];

// A float field of the record under its uniform name.
struct MaterialUniform {
    const char* name;
    float DebrisMaterial::*field;
};

// The row fields a program takes as they stand: every float field but mCollide, which is scaled
// by Collide (mShape is an integer uniform).
extern const MaterialUniform kMaterialUniforms[21];

// Sets on `program` (current) the fields of kMaterialUniforms its pass declares, and mShape when
// it declares it: each debris program reads its own part of the row.
void setMaterialUniforms(PassProgram& program, const DebrisMaterial& material);

}  // namespace orvo
