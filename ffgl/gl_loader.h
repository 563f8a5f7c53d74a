// GLEW is initialised once per process, at the first instantiation with a current context.
#pragma once

namespace orvo {

// True when the GL entry points are loaded. A failed initialisation fails this and every later
// call; a call without a current context fails without trying, so a host that instantiates
// too early can still succeed later.
bool ensureGLEntryPoints();

}  // namespace orvo
