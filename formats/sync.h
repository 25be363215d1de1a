#pragma once
// Whether an output reaches the device before it takes its name: with
// Sync::On the file's data is flushed to the device before the rename and the
// folder after it, so a power cut leaves the name as it was or the whole
// output, as a killed run does. Off by default: the system writes back later.

namespace kwx {

enum class Sync { Off, On };

}  // namespace kwx
