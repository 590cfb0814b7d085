// Times a splitter drag in the main window: each step moves the splitter and repaints the
// window at once, so both panes stretch their pictures again to their new device-pixel sizes.
// The window shows a photo and its 30% result, at the default size and at a large one, on
// Qt's offscreen platform at one and at two device pixels per logical pixel.
//
//   splitter-drag PHOTO.jpg [RATIO]     (without a ratio it runs itself at 1 and at 2)

#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Timing.h"
#include "mfm_eng.h"
#include "ui/ComboBox.h"
#include "ui/Dialogs.h"
#include "ui/PaintBox.h"
#include "ui/Splitter.h"
#include "ui/Window.h"

extern char** environ;

namespace {

constexpr int kSteps = 41;

// File dialogs that always choose one file; message boxes go to the terminal.
class ChooseOneFile final : public ui::ModalServices {
public:
    explicit ChooseOneFile(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> ChooseFile(const ui::FileDialog&) override { return path_; }
    void ShowMessage(const ui::Window&, const std::string& text) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    void ShowRuntimeError(int, const std::string& text) override {
        std::fprintf(stderr, "runtime error: %s\n", text.c_str());
    }

private:
    std::string path_;
};

// A mouse event at a point of the screen; the splitter moves as it is dragged, so the points of
// a drag are fixed on the screen, not on the splitter.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    QMouseEvent event(type, widget->mapFromGlobal(QPointF(global)), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The median time of one drag step (move, then repaint the window) over a drag back and forth.
bench::Times DragStep(MainForm& form) {
    ui::Splitter* splitter = form.PaneSplitter;
    const QPoint grip =
        splitter->mapToGlobal(QPoint(splitter->width() / 2, splitter->height() / 2));
    SendMouse(splitter, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    std::vector<double> walls, processors;
    for (int step = 0; step < kSteps; ++step) {
        // 0, -8, ..., -80, then back: both panes change size at every step.
        const int offset = -8 * (step <= kSteps / 2 ? step : kSteps - 1 - step);
        const double start = bench::Now(), startProcessor = bench::ProcessorSeconds();
        SendMouse(splitter, QEvent::MouseMove, grip + QPoint(offset, 0), Qt::LeftButton);
        form.MainWindow->repaint();
        walls.push_back(bench::Now() - start);
        processors.push_back(bench::ProcessorSeconds() - startProcessor);
    }
    SendMouse(splitter, QEvent::MouseButtonRelease, grip, Qt::NoButton);
    std::sort(walls.begin(), walls.end());
    std::sort(processors.begin(), processors.end());
    return {walls[walls.size() / 2], processors[processors.size() / 2]};
}

int RunAtOneRatio(const std::string& photo, const std::string& ratio) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_SCALE_FACTOR", ratio.c_str(), 1);
    int argc = 1;
    char name[] = "splitter-drag";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ChooseOneFile modal(photo);
    ui::SetModalServices(&modal);
    MainForm* form = BuildMainForm(nullptr);
    form->OpenPicture();
    form->PercentCombo->SetSelectedIndex(2);
    form->ShrinkPicture();
    if (!form->Loaded || !form->Shrunk) {
        std::fprintf(stderr, "%s does not open and shrink\n", photo.c_str());
        return 2;
    }
    form->MainWindow->show();
    const QSize sizes[] = {form->MainWindow->size(), QSize(1450, 950)};
    for (const QSize size : sizes) {
        form->MainWindow->SetClientSize(size.width(), size.height());
        QApplication::processEvents();
        const bench::Times t = DragStep(*form);
        std::printf(
            "ratio %-4s window %4d x %-4d panes %4d x %-4d and %4d x %-4d  %6.1f ms wall "
            "%6.1f ms processor per step\n",
            ratio.c_str(), size.width(), size.height(), form->SourceBox->width(),
            form->SourceBox->height(), form->ResultBox->width(), form->ResultBox->height(),
            t.wall * 1000, t.processor * 1000);
    }
    delete form->MainWindow;
    ui::SetModalServices(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: splitter-drag PHOTO.jpg [RATIO]\n");
        return 2;
    }
    if (argc == 3)
        return RunAtOneRatio(argv[1], argv[2]);
    std::printf("splitter drag on %s: median of %d steps, each a move and a repaint\n", argv[1],
                kSteps);
    std::fflush(stdout);
    for (const char* ratio : {"1", "2"}) {
        char* child[] = {argv[0], argv[1], const_cast<char*>(ratio), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, child, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 2;
    }
    return 0;
}
