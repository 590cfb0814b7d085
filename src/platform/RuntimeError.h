// Failures that nothing handles: they are reported once, with their number and the code address
// they were raised at, and end the process with their number.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

/// The number of the failure "out of memory".
inline constexpr int kOutOfMemoryError = 203;
/// The number of an error that no code caught.
inline constexpr int kUnhandledError = 217;

/// Shows or prints a runtime error; installed by the window layer. address is the code address
/// the error was raised at, as an offset into the program's file.
using RuntimeErrorReporter = void (*)(int code, uintptr_t address);

/// Sets the function that reports a runtime error before the process ends.
void SetRuntimeErrorReporter(RuntimeErrorReporter reporter);

/// The text of the report: "Runtime error N at ADDRESS", the address in hex with at least eight
/// upper-case digits.
[[nodiscard]] std::string RuntimeErrorText(int code, uintptr_t address);

/// Reports the runtime error code, raised at the caller's address, and ends the process with
/// code as its exit code.
[[noreturn]] void RaiseRuntimeError(int code);

/// Raises the runtime error for the exception being handled (call it inside a catch block):
/// 203 for a failed allocation, 217 for any other.
[[noreturn]] void RaiseRuntimeErrorForCurrentException();

/// Makes every failed allocation through operator new end the process with runtime error 203,
/// so that no caller ever sees a failed allocation, and an exception that reaches
/// std::terminate end it with runtime error 217 instead of an abort.
void InstallOutOfMemoryHandler();

}  // namespace platform
