/*
 * Builds the complete dialog in its constructor from fixed texts and the application's icon, and
 * closes by accepting when OK is clicked. The widgets are created without a parent; they get one
 * when the nested layouts join the dialog's own layout.
 */
#include "editor/dialogs/AboutDialog.h"

#include "texts/LanguageTable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv90 {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("fmAbout");
    setWindowTitle("About");
    auto* icon = new QLabel;
    icon->setObjectName("imIcon");
    // The icon is read once, so the application's icon must be set before the dialog is built;
    // without one the label stays empty.
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    auto* name = new QLabel("<b>KV-90MIX Karaoke Editor</b>");
    name->setObjectName("lbProduct");
    QFont big = name->font();
    // Relative to the current font: 9 points become 12.6.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    name->setFont(big);
    auto* version = new QLabel("Ver 1.0");
    version->setObjectName("lbVersion");
    // The title is passed with its length, so it need not end in a zero byte.
    auto* text = new QLabel(
        QString("%1\n\nLive control of the KORVAN KV-90MIX karaoke processor over USB, "
                "Ethernet (TCP 9761) or RS-232: gains, equalisers, feedback suppression, "
                "compressors, delays, echo and reverb, presets and whole-box backups.")
            .arg(QString::fromUtf8(kWindowTitle.data(), int(kWindowTitle.size()))));
    text->setObjectName("lbAbout");
    text->setWordWrap(true);
    // A wrapping label has no natural width, so this keeps the text from becoming narrow and tall.
    text->setMinimumWidth(340);
    auto* ok = new QPushButton("&OK");
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->addWidget(name);
    titles->addWidget(version);
    header->addLayout(titles, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(14);
    layout->addLayout(header);
    layout->addWidget(text);
    layout->addLayout(buttons);
    // Holds the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace kv90
