#include "debris/debris.h"

// Placeholder until the debris lands: never active.
namespace orvo {

bool Debris::decideActive(FrameContext&) { return false; }
RenderTarget* Debris::sourceTarget() const { return nullptr; }
void Debris::run(FrameContext&) {}
void Debris::release() {}

}  // namespace orvo
