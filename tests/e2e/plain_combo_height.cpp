// Prints the height of a plain QComboBox in the system's font on the current display, for the
// end-to-end test that compares the window's percentage box with it.
#include <QApplication>
#include <QComboBox>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QComboBox plain;
    std::printf("%d\n", plain.sizeHint().height());
    return 0;
}
