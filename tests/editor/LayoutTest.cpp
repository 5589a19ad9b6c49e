// Every page and every dialog in each language, at the smallest window and at a large one:
// no shown text wider than its control, nothing cut off out of reach, every band-table column
// in view. The probe itself is tried first on a fixture with each fault it must see.
#include "editor/LayoutProbe.h"
#include "editor/Theme.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/InformationDialog.h"
#include "support/EditorRig.h"
#include "widgets/TMyPEQGain.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

namespace {

constexpr QSize kSmallest(1118, 712);
constexpr QSize kLarge(1700, 1050);

const char* LanguageTag(Language l) {
    return l == Language::English ? "English" : l == Language::ChineseBIG5 ? "BIG5" : "GB";
}

void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QString Joined(const QStringList& lines) {
    return lines.isEmpty() ? QString() : "\n  " + lines.join("\n  ");
}

// The editor's own style and fonts: the sizes the user sees.
void Themed() {
    static const bool themed = [] {
        ApplyTheme(*qApp);
        return true;
    }();
    (void)themed;
}

class LayoutTest : public ::testing::TestWithParam<Language> {
  protected:
    static void SetUpTestSuite() { Themed(); }
};

// What the window shows on `page` at `size`, with the page's other states (the effect page's
// stereo echo and its reverb band table).
QStringList ProbePages(MainWindow& w, QSize size, const QString& where, bool elidedPass) {
    QStringList found;
    w.resize(size);
    Settle();
    for (int page = 0; page < kPageCount; ++page) {
        w.ShowPage(page);
        Settle();
        found << LayoutProbe::Check(&w, QString("%1 page %2").arg(where).arg(page), elidedPass);
        if (page != kEffectPage) continue;
        for (const char* state : {"rzbEchoStereo", "rzbEqSelRvb", "rzbEchoMono", "rzbEqSelEcho"}) {
            w.findChild<QPushButton*>(state)->click();
            Settle();
            found << LayoutProbe::Check(&w, QString("%1 effect page after %2").arg(where, state),
                                        elidedPass);
        }
    }
    // The whole window fits from its smallest size on: no scrolling of the window itself.
    auto* main = w.findChild<QScrollArea*>("scrMain");
    if (main->horizontalScrollBar()->maximum() > 0 || main->verticalScrollBar()->maximum() > 0)
        found << where + QString(": the window scrolls (%1 x %2 px more than it has)")
                             .arg(main->horizontalScrollBar()->maximum())
                             .arg(main->verticalScrollBar()->maximum());
    return found;
}

} // namespace

// The probe sees each fault it is there for: a cut caption, a cut button text, a wrapped
// message with a word too long for it, a control outside its parent, and a band table whose
// right-hand columns are out of view with no way to scroll to them.
TEST(LayoutProbeTest, SeesEachFault) {
    Themed();
    QWidget root;
    root.resize(400, 600);
    auto* caption = new QLabel("A caption far wider than its place", &root);
    caption->setObjectName("lbCut");
    caption->setGeometry(0, 0, 40, 20);
    auto* fits = new QLabel("OK", &root);
    fits->setObjectName("lbFits");
    fits->setGeometry(0, 20, 80, 20);
    auto* button = new QPushButton("Reverb Reverb Reverb", &root);
    button->setObjectName("bnCut");
    button->setGeometry(0, 40, 50, 24);
    auto* message =
        new QLabel("Restore room12_full_unit_backup_before_the_new_amplifiers.unt?", &root);
    message->setObjectName("lbWrapped");
    message->setWordWrap(true);
    message->setGeometry(0, 70, 150, 60);
    auto* outside = new QPushButton("X", &root);
    outside->setObjectName("bnOutside");
    outside->setGeometry(380, 140, 60, 24);
    auto* scroll = new QScrollArea(&root);
    scroll->setObjectName("scbTable");
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* table = new TMyPEQGain;
    table->setObjectName("peqTable");
    table->SetChannelNumber(3);
    table->setMinimumWidth(390);
    scroll->setWidget(table);
    scroll->setGeometry(0, 200, 250, 120);
    root.show();
    Settle();

    const QString found = LayoutProbe::Check(&root, "fixture").join('\n');
    for (const char* name : {"lbCut", "bnCut", "lbWrapped", "bnOutside", "bypass column"})
        EXPECT_TRUE(found.contains(name)) << name << " not seen in:\n" << found.toStdString();
    EXPECT_FALSE(found.contains("lbFits")) << found.toStdString();
}

// The Traditional table lacks many keys (its menu item is hidden): the key shown in their place
// may elide there, with the whole text as tooltip. The two languages offered fit in full.
static bool ElidedCaptionsPass(Language language) {
    return language == Language::ChineseBIG5;
}

TEST_P(LayoutTest, EveryPageHoldsAtTheSmallestAndALargeSize) {
    EditorRig rig(nullptr, GetParam());
    QStringList found;
    for (QSize size : {kSmallest, kLarge})
        found << ProbePages(
            *rig.window, size,
            QString("%1 %2x%3").arg(LanguageTag(GetParam())).arg(size.width()).arg(size.height()),
            ElidedCaptionsPass(GetParam()));
    EXPECT_TRUE(found.isEmpty()) << found.size() << " findings:" << Joined(found).toStdString();
}

// Every dialog as it opens and at its smallest size.
TEST_P(LayoutTest, EveryDialogHoldsAsShownAndAtItsSmallestSize) {
    EditorRig rig(nullptr, GetParam());
    QStringList found;
    const QList<QDialog*> dialogs = rig.window->findChildren<QDialog*>();
    ASSERT_GT(dialogs.size(), 15);
    for (QDialog* d : dialogs) {
        const QString name = QString("%1 %2").arg(LanguageTag(GetParam()), d->objectName());
        d->show();
        Settle();
        found << LayoutProbe::Check(d, name, ElidedCaptionsPass(GetParam()));
        d->resize(1, 1); // down to what its layout allows
        Settle();
        found << LayoutProbe::Check(d, name + " smallest", ElidedCaptionsPass(GetParam()));
        d->hide();
        Settle();
    }
    EXPECT_TRUE(found.isEmpty()) << found.size() << " findings:" << Joined(found).toStdString();
}

// A question or a report about a file shows its whole message; a path too long for the dialog
// is shortened in its middle and shown in full in the tooltip.
TEST_P(LayoutTest, QuestionsAndReportsShowLongPaths) {
    EditorRig rig(nullptr, GetParam());
    const QString path = "/home/installer/venues/karaoke-palace-room-12/backups/2024-spring/"
                         "before-the-new-amplifiers/room12-full-unit-backup.unt";
    auto* confirm = rig.Find<ConfirmDialog>("fmConfirm");
    ASSERT_NE(confirm, nullptr);
    confirm->Ask(
        "SID_CONFIRM_DOWNLOAD", [] {}, path);
    Settle();
    QStringList found = LayoutProbe::Check(confirm, "question", true);
    auto* detail = confirm->findChild<QLabel*>("lbDetail");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->toolTip(), path);
    EXPECT_TRUE(detail->text().startsWith("/home/")) << detail->text().toStdString();
    EXPECT_TRUE(detail->text().endsWith("backup.unt")) << detail->text().toStdString();
    confirm->reject();

    InformationDialog& info = rig.window->Information();
    info.ReportFileError(path.toStdString(), "permission denied");
    Settle();
    found << LayoutProbe::Check(&info, "report", true);
    auto* infoDetail = info.findChild<QLabel*>("lbDetail");
    ASSERT_NE(infoDetail, nullptr);
    EXPECT_EQ(infoDetail->toolTip(), path);
    EXPECT_TRUE(info.Message().contains("permission denied")) << info.Message().toStdString();
    info.accept();
    EXPECT_TRUE(found.isEmpty()) << Joined(found).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutTest,
                         ::testing::Values(Language::ChineseGB, Language::English,
                                           Language::ChineseBIG5),
                         [](const auto& info) { return std::string(LanguageTag(info.param)); });
