/*
 * Checks that RaiseRuntimeError ends the process with its number and that a reporter set by
 * SetRuntimeErrorReporter receives the number and an address. It also checks how RuntimeErrorText
 * formats them, and that after InstallOutOfMemoryHandler a failed allocation ends with 203 and
 * std::terminate with 217. Each case that ends a process runs in a forked child, so the test
 * runner survives.
 */
#include "platform/RuntimeError.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <new>

namespace {

// Runs body in a child process and returns its exit code.
int ExitCodeOf(void (*body)()) {
    // The child uses _exit, not exit, if body returns, so it skips the atexit handlers it shares
    // with the parent.
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(RuntimeError, EndsTheProcessWithItsNumber) {
    EXPECT_EQ(ExitCodeOf([] { platform::RaiseRuntimeError(217); }), 217);
    EXPECT_EQ(ExitCodeOf([] {
                  // The reporter sees the number; a wrong one would end the child with 1.
                  platform::SetRuntimeErrorReporter([](int code, uintptr_t) {
                      if (code != 203)
                          _exit(1);
                  });
                  platform::RaiseRuntimeError(203);
              }),
              203);
}

TEST(RuntimeError, AFailedAllocationIsRuntimeError203) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer has an allocator of its own";
#else
    EXPECT_EQ(ExitCodeOf([] {
                  platform::InstallOutOfMemoryHandler();
                  // volatile keeps the compiler from dropping an allocation of 2^62 bytes, which
                  // cannot succeed.
                  volatile size_t huge = size_t{1} << 62;
                  void* volatile p = ::operator new(huge);
                  ::operator delete(p);
              }),
              203);
#endif
}

TEST(RuntimeError, TheTextNamesTheNumberAndTheCodeAddressInHex) {
    // Short addresses are padded to eight uppercase hex digits, and longer ones print in full:
    // 0x1234ABCDEF gives ten digits.
    EXPECT_EQ(platform::RuntimeErrorText(203, 0x4A2F), "Runtime error 203 at 00004A2F");
    EXPECT_EQ(platform::RuntimeErrorText(217, 0x1234ABCDEF), "Runtime error 217 at 1234ABCDEF");
}

TEST(RuntimeError, TheAddressIsWhereInTheProgramsFileItWasRaised) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        // A lambda without captures cannot use fds, but it can use a static.
        static int out = fds[1];
        platform::SetRuntimeErrorReporter([](int, uintptr_t address) {
            if (write(out, &address, sizeof address) != sizeof address)
                _exit(1);
        });
        platform::RaiseRuntimeError(217);
    }
    // With its own write end closed, the parent's read sees end-of-file if the child dies without
    // writing, so it fails instead of hanging.
    close(fds[1]);
    uintptr_t address = 0;
    ASSERT_EQ(read(fds[0], &address, sizeof address), static_cast<ssize_t>(sizeof address));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    EXPECT_GT(address, 0u);
    // Parent and child run the same executable, so the parent's /proc/self/exe gives the file size
    // the child's offset must stay below.
    EXPECT_LT(address, std::filesystem::file_size("/proc/self/exe"))
        << "an offset into the program's file, not a run-time address";
}

TEST(RuntimeError, AnExceptionThatReachesTerminateIsRuntimeError217) {
    EXPECT_EQ(ExitCodeOf([] {
                  platform::InstallOutOfMemoryHandler();
                  std::terminate();
              }),
              217);
    EXPECT_EQ(ExitCodeOf([] {
                  platform::InstallOutOfMemoryHandler();
                  try {
                      // terminate is called while a bad_alloc is being handled, and that gives
                      // 203, not 217.
                      throw std::bad_alloc();
                  } catch (...) {
                      std::terminate();
                  }
              }),
              203);
}
