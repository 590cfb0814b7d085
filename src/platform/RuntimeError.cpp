#include "platform/RuntimeError.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace platform {

namespace {

void PrintRuntimeError(int code, uintptr_t address) {
    std::fprintf(stderr, "%s\n", RuntimeErrorText(code, address).c_str());
}

RuntimeErrorReporter reporter = PrintRuntimeError;

// The address as the program's file knows it: the offset from where the file was loaded, which
// is what a symbol table or addr2line takes.
uintptr_t ProgramAddress(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) != 0 && info.dli_fbase != nullptr)
        return reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(info.dli_fbase);
    return reinterpret_cast<uintptr_t>(address);
}

[[noreturn]] void Raise(int code, const void* address) {
    // A second failure while reporting (say, memory runs out again) must not recurse.
    static bool reporting = false;
    if (!reporting) {
        reporting = true;
        reporter(code, ProgramAddress(address));
    }
    std::_Exit(code);
}

void OnOutOfMemory() {
    Raise(kOutOfMemoryError, __builtin_return_address(0));
}

void OnTerminate() {
    if (std::current_exception())
        RaiseRuntimeErrorForCurrentException();
    Raise(kUnhandledError, __builtin_return_address(0));
}

}  // namespace

void SetRuntimeErrorReporter(RuntimeErrorReporter newReporter) {
    reporter = newReporter != nullptr ? newReporter : PrintRuntimeError;
}

std::string RuntimeErrorText(int code, uintptr_t address) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %d at %08llX", code,
                  static_cast<unsigned long long>(address));
    return text;
}

void RaiseRuntimeError(int code) {
    Raise(code, __builtin_return_address(0));
}

void RaiseRuntimeErrorForCurrentException() {
    const void* address = __builtin_return_address(0);
    try {
        throw;
    } catch (const std::bad_alloc&) {
        Raise(kOutOfMemoryError, address);
    } catch (...) {
        Raise(kUnhandledError, address);
    }
}

void InstallOutOfMemoryHandler() {
    std::set_new_handler(OnOutOfMemory);
    std::set_terminate(OnTerminate);
}

}  // namespace platform
