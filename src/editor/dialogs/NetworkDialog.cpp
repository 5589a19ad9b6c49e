/*
 * Edits an IPv4 address as four separate octets and reports it by signal. Prepare stores the
 * address and the enabled states, showEvent writes the address into the edits, and Ok reads them
 * back through Address. A valid address closes the dialog and is then emitted; an invalid one
 * emits AddressRefused and leaves the dialog open for correction. Nothing here talks to the link.
 */
#include "editor/dialogs/NetworkDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"
#include "link/NetworkAddress.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

namespace kv90 {

NetworkDialog::NetworkDialog(const QString& name, std::string captionKey, Texts& texts,
                             QWidget* parent)
    : QDialog(parent), captionKey_(std::move(captionKey)), texts_(texts) {
    setObjectName(name);
    group_ = new QGroupBox;
    group_->setObjectName("gbIpSetting");
    title_ = MakeLabel("lTitle");
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(title_);
    const char* initial[] = {"192", "168", "2", "1"};
    for (int i = 0; i < 4; ++i) {
        auto* e = new QLineEdit(initial[i]);
        e->setObjectName(QString("edIp%1").arg(i + 1));
        e->setMaxLength(3);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), e));
        e->setAlignment(Qt::AlignCenter);
        e->setFixedWidth(46);
        e->installEventFilter(this);
        // An emptied edit passes the validator too, so it also gets here. On Return this runs
        // before the dialog clicks its default button, so Ok reads the corrected text.
        connect(e, &QLineEdit::editingFinished, this, [e] {
            e->setText(QString::fromStdString(CorrectOctetText(e->text().toStdString())));
            e->selectAll();
        });
        edits_[size_t(i)] = e;
        if (i > 0) row->addWidget(new QLabel("."));
        row->addWidget(e);
    }
    row->addStretch(1);
    manual_ = new QRadioButton;
    manual_->setObjectName("rbManualSetting");
    // Both radio buttons are hidden, so the user cannot change this choice, yet Ok still reads it:
    // manual has to stay checked for an address to be reported.
    manual_->setChecked(true);
    manual_->hide();
    automatic_ = new QRadioButton;
    automatic_->setObjectName("rbAutoSetting");
    automatic_->hide();
    auto* groupLayout = new QVBoxLayout(group_);
    groupLayout->addWidget(manual_);
    groupLayout->addWidget(automatic_);
    groupLayout->addLayout(row);
    ok_ = MakeButton("btnOK");
    // Return takes the address typed; a wrong one is refused with a message, never sent.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &NetworkDialog::Ok);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(group_);
    layout->addLayout(ButtonRow(ok_));
}

void NetworkDialog::Prepare(uint32_t ip, bool editsEnabled, bool groupEnabled) {
    // Only remembered here; the edits get it in showEvent, which is why Prepare belongs before
    // showing.
    shown_ = ip;
    group_->setEnabled(groupEnabled);
    manual_->setEnabled(groupEnabled);
    automatic_->setEnabled(groupEnabled);
    for (QLineEdit* e : edits_) {
        e->setEnabled(editsEnabled);
        e->setStyleSheet(editsEnabled ? QString() : "background: #c0c0c0; color: #202020;");
    }
}

void NetworkDialog::SetOctets(uint32_t ip) {
    // Kept as well as shown, because the next showEvent fills the edits from this value and would
    // otherwise bring the older address back.
    shown_ = ip;
    const auto octets = OctetsOf(ip);
    for (size_t i = 0; i < 4; ++i)
        edits_[i]->setText(QString::number(octets[i]));
}

std::optional<uint32_t> NetworkDialog::Address() const {
    QStringList parts;
    for (const QLineEdit* e : edits_)
        parts << e->text();
    return ParseIp(parts.join('.').toStdString());
}

void NetworkDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain(captionKey_));
    title_->setText(texts_.Text("SID_IP_ADDRESS"));
    manual_->setText(texts_.Text("SID_MANU_NETWORK"));
    automatic_->setText(texts_.Text("SID_AUTO_NETWORK"));
    ok_->setText(texts_.Text("SID_EXIT_OK"));
    SetOctets(shown_);
    QDialog::showEvent(event);
}

// The selection waits for the next turn of the event loop because the edit handles the event after
// this filter, and a click would then clear a selection made here. With the edit as context, the
// call lapses if the edit is destroyed first.
bool NetworkDialog::eventFilter(QObject* watched, QEvent* event) {
    // Entering an edit or clicking into it selects its text, so typing replaces the octet.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)
        if (auto* e = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
    return QDialog::eventFilter(watched, event);
}

void NetworkDialog::Ok() {
    // With the automatic choice the dialog closes without emitting any address.
    if (!manual_->isChecked()) {
        accept();
        return;
    }
    const auto ip = Address();
    if (!ip) {
        Q_EMIT AddressRefused();
        return;
    }
    accept();
    Q_EMIT AddressChosen(*ip);
}

} // namespace kv90
