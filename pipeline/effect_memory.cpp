#include "pipeline/effect_memory.h"

// Placeholder until effect memory lands: nothing is enabled by the Gold effect.
namespace orvo {

bool EffectMemory::compileStateAndPrePrograms() { return true; }
bool EffectMemory::compileEchoProgram() { return true; }
void EffectMemory::release() {}
void EffectMemory::runHist(FrameContext&) {}
void EffectMemory::runPre(FrameContext&) {}
void EffectMemory::runState(FrameContext&) {}
void EffectMemory::bindForMainPass(const FrameContext&) {}
void EffectMemory::unbindAfterMainPass() {}

}  // namespace orvo
