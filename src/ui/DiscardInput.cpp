/*
 * Runs one pass of the event loop behind an application-wide filter that drops user input, so
 * repaints, timers and posted events still run while clicks and keys are discarded instead of
 * queued. The filter lives on the stack and is removed before returning.
 */
#include "ui/DiscardInput.h"

#include <QCoreApplication>
#include <QEvent>

namespace ui {

namespace {

// Swallows user input. QEventLoop::ExcludeUserInputEvents would only hold it back, to be run
// after the wait: a double-click on a button would then run its command twice.
class InputSink final : public QObject {
protected:
    // Because the filter sits on the application object, returning true stops the event for every
    // receiver; any other type goes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::NonClientAreaMouseButtonPress:
            case QEvent::NonClientAreaMouseButtonRelease:
            case QEvent::NonClientAreaMouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::Close:
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }
};

}  // namespace

void ProcessEventsDiscardingInput() {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no loop to run and nothing to filter.
    if (app == nullptr)
        return;
    InputSink sink;
    app->installEventFilter(&sink);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Events posted during processEvents are delivered too, still through the sink.
    QCoreApplication::sendPostedEvents();
    app->removeEventFilter(&sink);
}

}  // namespace ui
