// An error that escapes an event handler, or the start-up and shutdown around the message loop,
// ends the program with a runtime error box.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QObject>
#include <new>
#include <stdexcept>

#include "support/ScriptedModal.h"
#include "ui/Application.h"

namespace {

// Written into the pipe when the stack of the throw was unwound: only a handler that catches
// the error does that. An error that no code catches goes straight to the terminate handler,
// which shows the same box, but leaves every object on the way alive.
constexpr int kUnwound = -100;

void Tell(int fd, int value) {
    if (write(fd, &value, sizeof value) != sizeof value)
        _exit(1);
}

// Tells the pipe when the throw's unwinding destroys it.
class UnwindWitness {
public:
    explicit UnwindWitness(int fd) : fd_(fd) {}
    ~UnwindWitness() { Tell(fd_, kUnwound); }
    UnwindWitness(const UnwindWitness&) = delete;
    UnwindWitness& operator=(const UnwindWitness&) = delete;

private:
    int fd_;
};

[[noreturn]] void ThrowWithWitness(int fd, bool memory) {
    const UnwindWitness witness(fd);
    if (memory)
        throw std::bad_alloc();
    throw std::runtime_error("unexpected");
}

class Throwing : public QObject {
public:
    Throwing(int fd, bool memory) : fd_(fd), memory_(memory) {}
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            ThrowWithWitness(fd_, memory_);
        return QObject::event(e);
    }

private:
    int fd_;
    bool memory_;
};

// Records the number of the runtime error box into a pipe instead of showing it.
class BoxToPipe final : public fixtures::ScriptedModal {
public:
    explicit BoxToPipe(int fd) : fd_(fd) {}
    void ShowRuntimeError(int code, const std::string& text) override {
        // Only a text of the form "Runtime error N at ADDRESS" counts.
        const std::string start = "Runtime error " + std::to_string(code) + " at ";
        if (text.rfind(start, 0) != 0 || text.size() < start.size() + 8)
            code = -2;
        Tell(fd_, code);
    }

private:
    int fd_;
};

struct Outcome {
    int exitCode = -1;
    int boxNumber = -1;
    // The error was caught where it was thrown through: by the event filter of the application
    // or by the guard around start-up, not by the terminate handler.
    bool caught = false;
};

enum class Where { EventHandler, StartUp };

// Runs, in a child, an application whose event handler, or whose start-up, throws.
Outcome RunThrowing(Where where, bool memory) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui::Application application;
        BoxToPipe box(fds[1]);
        ui::InstallRuntimeErrorReport();
        if (where == Where::StartUp) {
            (void)ui::RunGuarded([&fds, memory] { ThrowWithWitness(fds[1], memory); });
            _exit(1);
        }
        Throwing target(fds[1], memory);
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&target, &event);
        _exit(1);
    }
    close(fds[1]);
    Outcome outcome;
    int told = 0;
    while (read(fds[0], &told, sizeof told) == sizeof told) {
        if (told == kUnwound)
            outcome.caught = outcome.boxNumber == -1;  // unwound before the box, not after
        else
            outcome.boxNumber = told;
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace

TEST(UnhandledError, EndsTheProgramWithItsNumber) {
    for (const Where where : {Where::EventHandler, Where::StartUp}) {
        const char* what = where == Where::StartUp ? "start-up" : "event handler";
        const Outcome unexpected = RunThrowing(where, false);
        EXPECT_EQ(unexpected.exitCode, 217) << what;
        EXPECT_EQ(unexpected.boxNumber, 217) << what;
        EXPECT_TRUE(unexpected.caught) << what;
        const Outcome memory = RunThrowing(where, true);
        EXPECT_EQ(memory.exitCode, 203) << what;
        EXPECT_EQ(memory.boxNumber, 203) << what;
        EXPECT_TRUE(memory.caught) << what;
    }
}
