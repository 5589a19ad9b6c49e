// The language the editor shows, its texts, and the captions that follow it: a control bound
// to a key is re-captioned at every language switch; anything else that shows a text looks it
// up again on `LanguageChanged`.
#pragma once

#include "link/LinkViews.h"
#include "texts/LanguageTable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

namespace kv90 {

class Texts : public QObject, public TextSource {
    Q_OBJECT
  public:
    explicit Texts(Language language = Language::ChineseGB, QObject* parent = nullptr);

    Language Current() const { return language_; }
    // Switches and re-captions every bound control; the same language changes nothing.
    void SetLanguage(Language language);

    QString Text(std::string_view key) const;
    // The text without its keyboard mnemonic, for titles and status texts where "&" would show.
    QString Plain(std::string_view key) const { return StripMnemonic(Text(key)); }
    // "Open(&O)" and "&Open" become "Open"; "&&" becomes "&".
    static QString StripMnemonic(const QString& text);
    std::string LookupText(std::string_view sid) const override;

    // Keeps the caption of `target` (a label, button, group box, action, menu or window) on
    // the text of `key`, now and after every switch.
    void Bind(QObject* target, const std::string& key);
    // The key a target is bound to; empty when none.
    std::string BoundKey(const QObject* target) const;
    // Re-captions every bound target.
    void Apply();

    // Sets the caption of a label, button, group box, action, menu or window.
    static void SetCaption(QObject* target, const QString& text);

  Q_SIGNALS:
    void LanguageChanged();

  private:
    struct Binding {
        QPointer<QObject> target;
        std::string key;
    };
    Language language_;
    std::vector<Binding> bindings_;
};

} // namespace kv90
