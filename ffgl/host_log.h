// The host's log function as SetLogCallback stored it. The shipped effect reports through result
// codes only and never calls it; a tools-only module passes its messages to its host here.
#pragma once

namespace ffgl {

// Sends one message to the host's log function; does nothing when the host gave none. Call it
// only from inside a plugMain call (where the module's entry lock is held).
void logToHost(const char* message);

}  // namespace ffgl
