#include "editor/Theme.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>

namespace kv90 {

namespace {

// Latin text in a clean sans face; the CJK face covers the Chinese characters.
QFont EditorFont() {
    QFont f = QApplication::font();
    QStringList families = {"Noto Sans", "DejaVu Sans"};
    const QStringList available = QFontDatabase::families();
    for (const char* cjk : {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei"})
        if (available.contains(cjk)) {
            families << cjk;
            break;
        }
    f.setFamilies(families);
    f.setPointSizeF(9.0);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

constexpr const char* kStyleSheet = R"(
QWidget#rzgMain { background: #16191d; }
QFrame#rzgFunction { background: #1f2329; border-bottom: 1px solid #2f353d; }
QFrame[plotGroup="true"] { background: #111417; border: 1px solid #2a2f36; border-radius: 4px; }
QFrame[section="true"] { background: #1d2126; border: 1px solid #2e343c; border-radius: 4px; }
QFrame#rzgPreset { background: #1f2329; border-top: 1px solid #2f353d; }
QLabel[plotTitle="true"] { color: #e9edf2; font-weight: 600; font-size: 10pt; }
QLabel[keyHelp="true"] { color: #8fa3b8; }
QLabel[scaleLabel="true"] { color: #7d8894; font-size: 7pt; }
QLabel#lbWorkingStatus { color: #a9b4c0; }
QLabel#lbPstNum, QLabel#lbPstName { color: #ffd35c; font-weight: 600; font-size: 11pt; }
QLineEdit[valueBox="true"] {
  background: #0f1215; color: #7fe0ff; border: 1px solid #2c333b; border-radius: 3px;
  padding: 1px 2px; font-family: "DejaVu Sans Mono", monospace;
}
QLineEdit { background: #0f1215; color: #e9edf2; border: 1px solid #3a424c; border-radius: 3px; }
QPushButton {
  background: #2a3038; color: #dfe5eb; border: 1px solid #3b434d; border-radius: 4px;
  padding: 3px 8px; min-height: 18px;
}
QPushButton:hover { background: #323a44; }
QPushButton:pressed { background: #1f242a; }
QPushButton:checked { background: #1e6fb3; border-color: #3a90d8; color: #ffffff; }
QPushButton:disabled { color: #66707b; background: #23272d; }
QPushButton[pageButton="true"] {
  background: #262b32; color: #ffffff; font-weight: 600; padding: 4px 10px; min-width: 52px;
}
QPushButton[pageButton="true"]:checked { background: #173b5c; color: #7CFC00; border-color: #2f7fc4; }
QPushButton[pageButton="true"]:disabled { color: #5d6670; background: #1f2328; }
QPushButton#rzbMenuLink { min-width: 86px; font-weight: 600; }
QPushButton#rzbMenuLink:checked { background: #1b7a3d; border-color: #2fa45a; }
QPushButton[kind="toggle"]:checked { background: #b3401e; border-color: #da5a34; }
QPushButton#rzbAllMute { min-width: 70px; min-height: 28px; font-weight: 700; }
QPushButton#rzbAllMute:checked { background: #c62828; border-color: #ef5350; }
QPushButton[bandButton="true"] { padding: 0px; min-height: 0px; font-size: 8pt; border-radius: 3px; }
QPushButton[signal="absent"] { color: #ffd54f; }
QSlider::groove:horizontal { height: 4px; background: #0d0f12; border: 1px solid #2b3139; border-radius: 2px; }
QSlider::groove:vertical { width: 4px; background: #0d0f12; border: 1px solid #2b3139; border-radius: 2px; }
QSlider::sub-page:horizontal { background: #2f7fc4; border-radius: 2px; }
QSlider::add-page:vertical { background: #2f7fc4; border-radius: 2px; }
QSlider::handle:horizontal { background: #d8dee6; width: 12px; margin: -6px 0; border-radius: 3px; }
QSlider::handle:vertical { background: #d8dee6; height: 12px; margin: 0 -7px; border-radius: 3px; }
QSlider::handle:disabled { background: #59616b; }
QSlider:focus { outline: none; }
QComboBox { background: #2a3038; color: #e9edf2; border: 1px solid #3b434d; border-radius: 3px; padding: 1px 6px; }
QSpinBox[arrowsOnly="true"] { color: transparent; selection-color: transparent; selection-background-color: transparent; }
QSlider::handle:focus { background: #4fc3f7; }
QLineEdit[keyBox="true"] { background: transparent; border: none; color: transparent; }
QGroupBox { color: #e9edf2; }
QMenuBar { background: #1b1f24; color: #dfe5eb; }
QMenuBar::item:selected { background: #2f3740; }
QMenu { background: #21262c; color: #dfe5eb; border: 1px solid #3b434d; }
QMenu::item:selected { background: #1e6fb3; }
QProgressBar { background: #0f1215; border: 1px solid #3b434d; border-radius: 3px; height: 14px; }
QProgressBar::chunk { background: #2f7fc4; border-radius: 2px; }
QScrollArea { background: transparent; }
QStackedWidget#stkParam QLabel { font-size: 8pt; }
QStackedWidget#stkParam QPushButton { font-size: 8pt; padding: 2px 5px; }
QStackedWidget#stkParam QLineEdit, QStackedWidget#stkParam QComboBox { font-size: 8pt; }
QLabel[columnTitle="true"] { color: #8fa3b8; font-size: 8pt; }
QToolTip { background: #2a3038; color: #f1f4f7; border: 1px solid #4a545f; }
)";

} // namespace

void ApplyTheme(QApplication& app) {
    app.setStyle(QStyleFactory::create("Fusion"));
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x1b, 0x1f, 0x24));
    p.setColor(QPalette::WindowText, QColor(0xdf, 0xe5, 0xeb));
    p.setColor(QPalette::Base, QColor(0x12, 0x15, 0x19));
    p.setColor(QPalette::AlternateBase, QColor(0x1d, 0x21, 0x26));
    p.setColor(QPalette::Text, QColor(0xe9, 0xed, 0xf2));
    p.setColor(QPalette::Button, QColor(0x2a, 0x30, 0x38));
    p.setColor(QPalette::ButtonText, QColor(0xdf, 0xe5, 0xeb));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x7f, 0xc4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x2a, 0x30, 0x38));
    p.setColor(QPalette::ToolTipText, QColor(0xf1, 0xf4, 0xf7));
    p.setColor(QPalette::Mid, QColor(0x3b, 0x43, 0x4d));
    p.setColor(QPalette::Dark, QColor(0x0d, 0x0f, 0x12));
    p.setColor(QPalette::Shadow, QColor(0x05, 0x06, 0x07));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x66, 0x70, 0x7b));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x66, 0x70, 0x7b));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x66, 0x70, 0x7b));
    app.setPalette(p);
    app.setFont(EditorFont());
    app.setStyleSheet(kStyleSheet);
}

} // namespace kv90
