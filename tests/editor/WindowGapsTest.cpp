// What the window shows besides its controls' values: menu hints on the status line, messages
// in the chosen language, the outputs' captions, the page a link of the microphones opens, and
// band selections that survive the refreshes of a template and of the mic routing.
#include "editor/EditorSession.h"
#include "editor/MainMenus.h"
#include "editor/dialogs/InformationDialog.h"
#include "editor/dialogs/MicRoutingDialog.h"
#include "editor/handlers/EqFamilies.h"
#include "editor/params/ControlTable.h"
#include "editor/texts/Texts.h"
#include "support/EditorRig.h"
#include "widgets/TMyPEQGain.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

// Hovering a working-status item shows its hint on the status line, in either language, and
// only the first line of the Chinese texts that run on.
TEST(WindowGaps, MenuHintsReachTheStatusLine) {
    for (Language language : {Language::English, Language::ChineseGB}) {
        EditorRig rig(nullptr, language);
        MainWindow& w = *rig.window;
        const std::pair<const char*, const char*> items[] = {
            {"Memorize", "SID_MEMORY_MEG"}, {"Forget", "SID_FORGET_MEG"}, {"U01", "SID_U01_MEG"}};
        for (const auto& [item, key] : items) {
            // What a menu does when the pointer rests on an item.
            w.Menus().Item(item)->showStatusText(w.menuBar());
            const QString hint = w.Feedback();
            EXPECT_EQ(hint, w.GetTexts().Text(key)) << item;
            EXPECT_GT(hint.size(), 10) << item;
            EXPECT_FALSE(hint.contains('\n')) << item;
        }
    }
}

// A limiter value that is not a number is reported in the window's language.
TEST(WindowGaps, TheLimiterMessageFollowsTheLanguage) {
    const std::pair<Language, const char*> cases[] = {
        {Language::English, "'4x' is not a valid integer value"},
        {Language::ChineseGB, "“4x”不是有效的整数"},
    };
    for (const auto& [language, expected] : cases) {
        EditorRig rig(nullptr, language);
        rig.window->ShowPage(kGainPage);
        auto* edit = rig.Find<QLineEdit>("cvdMicLimit");
        edit->setFocus();
        edit->setText("4x");
        QTest::keyClick(edit, Qt::Key_Return);
        InformationDialog& info = rig.window->Information();
        ASSERT_TRUE(WaitFor([&] { return info.isVisible(); }));
        EXPECT_EQ(info.Message(), QString::fromUtf8(expected));
        info.accept();
    }
}

// Each output page names its output over the four mixes, and follows a language switch.
TEST(WindowGaps, OutputPagesNameTheirOutput) {
    EditorRig rig(nullptr, Language::English);
    const char* names[] = {"LR", "Center", "Woofer", "Aux"};
    for (int n = 1; n <= 4; ++n) {
        rig.window->ShowPage(n + 2);
        auto* caption = rig.Find<QLabel>(QString("lbGainOut%1").arg(n));
        ASSERT_NE(caption, nullptr) << n;
        EXPECT_TRUE(caption->isVisible()) << n;
        EXPECT_EQ(caption->text(), names[n - 1]);
    }
    rig.window->SetLanguage(Language::ChineseGB);
    EXPECT_EQ(rig.Find<QLabel>("lbGainOut3")->text(),
              rig.window->GetTexts().Text("SID_VOL_SUBWOOF"));
}

// Settings with the microphones linked open mic A's page, from whatever page was shown;
// a refresh while they stay linked leaves the page alone.
TEST(WindowGaps, ARefreshThatLinksTheMicsShowsMicA) {
    EditorRig rig;
    MainWindow& w = *rig.window;
    w.Session().Model().image.system.micLink = 0;
    w.RefreshAll();
    w.ShowPage(3);
    w.Session().Model().image.system.micLink = 1;
    w.RefreshAll();
    EXPECT_EQ(w.CurrentPage(), 0);
    EXPECT_FALSE(w.PageButton(1)->isEnabled());
    w.ShowPage(5);
    w.RefreshAll();
    EXPECT_EQ(w.CurrentPage(), 5);
}

namespace {

// Band 3 on mic A, 2 on the music, 4 on the main output, 5 on the echo and 2 on the reverb.
const std::pair<int, int> kChosen[] = {{0, 2}, {2, 1}, {3, 3}, {7, 4}, {8, 1}};

void ChooseBands(MainWindow& w) {
    EqFamilies* eq = EqFamilies::Of(w);
    for (const auto& [channel, band] : kChosen)
        eq->SelectBand(channel, band);
}

void ExpectBandsKept(MainWindow& w, const char* after) {
    EqFamilies* eq = EqFamilies::Of(w);
    for (const auto& [channel, band] : kChosen) {
        EXPECT_EQ(eq->SelectedBand(channel), band) << after << " channel " << channel;
        const QString name = QString::fromStdString("peqPeq" + ChannelSuffix(channel));
        EXPECT_EQ(w.findChild<TMyPEQGain*>(name)->GetNowIndex(), band)
            << after << " channel " << channel;
    }
}

} // namespace

// A template rewrites the effects and the mic routing the microphones: each shows the new
// values, and no channel loses the band the user was working on.
TEST(WindowGaps, TemplatesAndMicRoutingKeepEveryBandSelection) {
    EditorRig rig;
    MainWindow& w = *rig.window;
    LUnitControl& model = w.Session().Model();
    model.image.system.micLink = 0;
    w.RefreshAll();
    ChooseBands(w);

    w.Menus().Item("Effect4")->trigger();
    ExpectBandsKept(w, "a template");
    // The echo editor shows the template's bands.
    auto* echo = rig.Find<TMyPEQGain>("peqPeqOut5");
    const BandValue first = model.GetBand(ChannelIndex::Out5, 0);
    EXPECT_EQ(echo->FreqPosition(0) + 170, int(first.gainFreq >> 16));

    // Mic B's band 3 at frequency index 100, then "A+B" from mic B's page: B is copied.
    const BandValue b3 = model.GetBand(ChannelIndex::InB, 2);
    model.SetBand(ChannelIndex::InB, 2, (100u << 16) | 120u, b3.qType, false, false);
    w.ShowPage(1);
    rig.Find<QAbstractButton>("vrbMicAandB")->click();
    auto* dialog = w.findChild<MicRoutingDialog*>("fmMicABSelect");
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
    dialog->findChild<QPushButton*>("btnOK")->click();
    EXPECT_EQ(model.image.system.micLink, 1);
    ExpectBandsKept(w, "linking the mics");
    // Mic A's editor shows B's bands, copied over.
    auto* micA = rig.Find<TMyPEQGain>("peqPeqInA");
    EXPECT_EQ(micA->FreqPosition(2) + 170, 100);
}
