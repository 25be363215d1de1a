#include "cli/terminal.h"

#include "formats/platform/wide_text.h"

#include <windows.h>
#include <shellapi.h>

namespace kwx::cli {
namespace {

std::atomic<bool>* interruptFlag = nullptr;

BOOL WINAPI onConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (interruptFlag != nullptr) interruptFlag->store(true);
    return TRUE;
}

}  // namespace

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    // argv holds the arguments in the ANSI code page, which loses every
    // character outside it; the wide command line has them all.
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void prepareStandardStreams() { ::SetConsoleOutputCP(CP_UTF8); }

bool standardErrorIsTerminal() {
    // A console handle has a console mode; a file, a pipe or NUL has none.
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error == INVALID_HANDLE_VALUE || !::GetConsoleMode(error, &mode)) return false;
    // The bar erases to the end of the line with a terminal sequence, which a
    // console understands once asked to.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void catchInterrupt(std::atomic<bool>* interrupted) {
    interruptFlag = interrupted;
    ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void stopCatchingInterrupt() {
    ::SetConsoleCtrlHandler(onConsoleControl, FALSE);
    interruptFlag = nullptr;
}

}  // namespace kwx::cli
