#include "ui/Accessibility.h"

#include <QAccessibleWidget>

#include "ui/Label.h"
#include "ui/PaintBox.h"

namespace ui {

namespace {

// A label that acts as a link: announced as a link, named by its text, activated by "Press".
class LinkAccessible final : public QAccessibleWidget {
public:
    explicit LinkAccessible(Label* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const Label*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<Label*>(widget())->Activate();
        else
            QAccessibleWidget::doAction(action);
    }
};

// A paint box: a picture, named by the box's accessible name and described by its owner.
class PictureAccessible final : public QAccessibleWidget {
public:
    explicit PictureAccessible(PaintBox* box) : QAccessibleWidget(box, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const PaintBox*>(widget());
        if (t == QAccessible::Description && box->Describe)
            return QString::fromStdString(box->Describe());
        return QAccessibleWidget::text(t);
    }
};

// Our controls carry no meta-object of their own, so Qt asks by their Qt base class's name.
QAccessibleInterface* MakeInterface(const QString&, QObject* object) {
    if (auto* label = dynamic_cast<Label*>(object); label != nullptr && label->IsLink())
        return new LinkAccessible(label);
    if (auto* box = dynamic_cast<PaintBox*>(object))
        return new PictureAccessible(box);
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(MakeInterface);
        return true;
    }();
    (void)installed;
}

void ForgetAccessibleInterface(QWidget* widget) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made != nullptr && made->role() != QAccessible::Link) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void AnnounceDescriptionChanged(QWidget* widget) {
    QAccessibleEvent changed(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace ui
