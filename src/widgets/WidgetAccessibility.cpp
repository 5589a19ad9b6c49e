#include "WidgetAccessibility.h"

#include "LMyFFTDraw.h"
#include "LPowerButton.h"
#include "LProgressBar.h"
#include "LPushButton.h"
#include "LRectLed.h"
#include "PeqAccessible.h"
#include "PlotAccessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QPushButton>

namespace kv90 {

namespace {

// A level bar: a value a reader can read but not set.
class LevelAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit LevelAccessible(LProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}
    LProgressBar* Bar() const { return static_cast<LProgressBar*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::number(Bar()->GetPosition());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    QVariant currentValue() const override { return Bar()->GetPosition(); }
    void setCurrentValue(const QVariant&) override {} // the box sets it, not the reader
    QVariant maximumValue() const override { return Bar()->GetMax(); }
    QVariant minimumValue() const override { return Bar()->GetMin(); }
    QVariant minimumStepSize() const override { return 1; }
};

// A lamp or push button: a check button when it keeps its state, a push button when it does
// not, a radio button as one of an exclusive group.
// Both actions click it, as the mouse does: the window's handlers listen to clicks, and a
// button only toggled would show a state that nothing acted on.
class ButtonAccessible : public QAccessibleWidget {
  public:
    explicit ButtonAccessible(QAbstractButton* b)
        : QAccessibleWidget(b, b->isCheckable() ? QAccessible::CheckBox : QAccessible::Button) {
        addControllingSignal("clicked(bool)");
    }
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }

    // One of an exclusive group (the page buttons, a feedback level) is a radio button: Tab
    // stops at the chosen one, the arrows move among them.
    QAccessible::Role role() const override {
        if (Button()->group() && Button()->group()->exclusive()) return QAccessible::RadioButton;
        return Button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QString(Button()->text()).remove('&').trimmed();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (Button()->isCheckable()) {
            s.checkable = true;
            s.checked = Button()->isChecked();
        }
        s.pressed = Button()->isDown();
        if (auto* push = qobject_cast<QPushButton*>(Button())) s.defaultButton = push->isDefault();
        return s;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        names.prepend(Button()->isCheckable() ? toggleAction() : pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        if ((name == pressAction() || name == toggleAction()) && Button()->isEnabled())
            Button()->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

// A rectangle LED: an indicator that is on or off.
class LedAccessible : public QAccessibleWidget {
  public:
    explicit LedAccessible(LRectLed* led) : QAccessibleWidget(led, QAccessible::Indicator) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.checkable = true;
        s.checked = static_cast<LRectLed*>(widget())->Active();
        return s;
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* plot = qobject_cast<LMyFFTDraw*>(object)) return new PlotAccessible(plot);
    if (auto* bar = qobject_cast<LProgressBar*>(object)) return new LevelAccessible(bar);
    if (auto* led = qobject_cast<LRectLed*>(object)) return new LedAccessible(led);
    if (QAccessibleInterface* peq = PeqAccessibleFor(object)) return peq;
    if (auto* button = qobject_cast<LPowerButton*>(object)) return new ButtonAccessible(button);
    if (auto* button = qobject_cast<LPushButton*>(object)) return new ButtonAccessible(button);
    return nullptr;
}

} // namespace

void InstallWidgetAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&Factory);
}

} // namespace kv90
