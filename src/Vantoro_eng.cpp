/*
 * Starts the program: sets up the display server, launch token, application and error report, then
 * builds the main form and runs its window's message loop under RunGuarded, returning its result.
 */
#include "Vantoro_eng.h"

#include "mfm_eng.h"
#include "ui/Activation.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "ui/WindowSystem.h"

int RunVantoro() {
    ui::ChooseDisplayServer();
    ui::TakeLaunchToken();
    ui::Application application;
    ui::InstallRuntimeErrorReport();
    return ui::RunGuarded([] {
        BuildMainForm(nullptr);
        ui::Window* window = TheMainForm->MainWindow;
        ui::RunMessageLoop(*window);
        delete window;
    });
}

// The command line is not read.
int main() {
    return RunVantoro();
}
