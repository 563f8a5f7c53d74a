// Every program an effect's module hands to the driver, by name, with the exact texts: the
// effect (with its pre and state variants when it has them), every framework pass and the debris
// programs (simulation, atlas, tile bins, the picture and one tile program per piece shape). dump-shader prints them, and the test command puts each pair through the
// reference compiler, so a text that only Mesa forgives is caught before a stricter driver sees it.
#pragma once

#include <string>
#include <vector>

class FXBase;

namespace orvo {

struct ProgramText {
    std::string name;  // one word: "effect", "mask", "debris-render-tile-3"...
    std::string vertex;
    std::string fragment;
};

// In the order GL initialisation compiles them, then those compiled on first use. Passes whose
// feature the effect leaves off are listed too: their texts ship in the module all the same.
std::vector<ProgramText> programCatalogue(const FXBase& effect);

}  // namespace orvo
