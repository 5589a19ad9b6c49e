/*
 * Looks texts up in the built-in table of the current language and keeps bound captions on them.
 * Bind stores a target with its key and captions it at once; SetLanguage runs Apply over those
 * bindings, then emits LanguageChanged. Both write through SetCaption, which picks the setter by
 * widget type.
 */
#include "editor/texts/Texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace kv90 {

Texts::Texts(Language language, QObject* parent) : QObject(parent), language_(language) {}

void Texts::SetLanguage(Language language) {
    if (language == language_) return;
    language_ = language;
    // Bound captions are renewed before the signal, so a listener that reads them finds the new
    // language.
    Apply();
    Q_EMIT LanguageChanged();
}

QString Texts::Text(std::string_view key) const {
    return QString::fromStdString(BuiltInTable(language_).Lookup(key));
}

QString Texts::StripMnemonic(const QString& text) {
    return QString::fromStdString(kv90::StripMnemonic(text.toStdString()));
}

std::string Texts::LookupText(std::string_view sid) const {
    return BuiltInTable(language_).Lookup(sid);
}

void Texts::Bind(QObject* target, const std::string& key) {
    if (!target) return;
    for (Binding& b : bindings_)
        if (b.target == target) {
            // Rebinding replaces the key, so a target has a single entry.
            b.key = key;
            SetCaption(target, Text(key));
            return;
        }
    bindings_.push_back({target, key});
    SetCaption(target, Text(key));
}

std::string Texts::BoundKey(const QObject* target) const {
    for (const Binding& b : bindings_)
        if (b.target == target) return b.key;
    return {};
}

void Texts::Apply() {
    // A QPointer turns null once its object is destroyed; such entries are dropped here.
    std::erase_if(bindings_, [](const Binding& b) { return b.target.isNull(); });
    for (const Binding& b : bindings_)
        SetCaption(b.target, Text(b.key));
}

void Texts::SetCaption(QObject* target, const QString& text) {
    // The QWidget branch comes last because labels, buttons, group boxes and menus are widgets
    // too.
    if (auto* label = qobject_cast<QLabel*>(target))
        label->setText(StripMnemonic(text)); // buttons show "&&" as "&" too
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(target))
        group->setTitle(text);
    else if (auto* menu = qobject_cast<QMenu*>(target))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(target))
        action->setText(text);
    else if (auto* widget = qobject_cast<QWidget*>(target))
        widget->setWindowTitle(StripMnemonic(text));
}

} // namespace kv90
