#pragma once
// What the command line needs of the console it runs in, one implementation
// per system: terminal_posix.cpp, terminal_windows.cpp.

#include <atomic>
#include <string>
#include <vector>

namespace kwx::cli {

// The arguments as UTF-8 text (Windows hands them over as UTF-16), program
// name first.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// Makes standard output and error take UTF-8 text (a Windows console shows
// its own code page otherwise).
void prepareStandardStreams();

// True when standard error is a terminal that can redraw a line in place
// ("\r" and the erase-to-end-of-line sequence): only then is a bar drawn.
bool standardErrorIsTerminal();

// Ctrl-C (and Ctrl-Break on Windows) sets the flag instead of ending the
// program, until stopCatchingInterrupt().
// The flag is lock-free, so a signal handler (POSIX) or the console's
// control thread (Windows) may set it.
void catchInterrupt(std::atomic<bool>* interrupted);
void stopCatchingInterrupt();

}  // namespace kwx::cli
