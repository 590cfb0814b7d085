// What a screen reader is told about our own controls: the link label is a link that can be
// activated, and the paint boxes are pictures that say what they show.
#pragma once

class QWidget;

namespace ui {

/// Makes Qt describe our link labels and paint boxes through our accessible interfaces. Safe to
/// call more than once; the controls call it when they are made.
void InstallAccessibleInterfaces();

/// Drops the accessible interface Qt made for widget, so that the next question makes a new one:
/// a label becomes a link after Qt may have described it as a plain label.
void ForgetAccessibleInterface(QWidget* widget);

/// Tells a screen reader that widget's accessible description may have changed.
void AnnounceDescriptionChanged(QWidget* widget);

}  // namespace ui
