// kv90mix-gallery DIR: renders the display controls in representative states to PNG files,
// so a reviewer can see them without the editor.
#include "widgets/LMyFFTDraw.h"
#include "widgets/LProgressBar.h"
#include "widgets/TMyPEQGain.h"
#include "widgets/VclColor.h"
#include "model/LUnitControl.h"
#include "response/ChannelResponse.h"
#include "response/PeqScale.h"
#include "response/ResponseColours.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace kv90;

namespace {

bool Save(QWidget& w, const QDir& dir, const QString& name) {
    w.show();
    QApplication::processEvents();
    const QString path = dir.filePath(name);
    if (!w.grab().save(path)) {
        std::fprintf(stderr, "kv90mix-gallery: %s: cannot write the image\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A room tuning: a few active bands, a bypassed one, and the cut filters.
void Tune(LUnitControl& model) {
    auto band = [&](int ch, int b, unsigned freq, unsigned gain, uint8_t q, uint8_t type) {
        FilterSlot* slots =
            ch < 3 ? model.image.inputs[ch].slots : model.image.voiceOutputs[ch - 3].slots;
        slots[b].Set(freq << 16 | gain, uint16_t(type << 8 | q));
    };
    model.image.system.hiMode = uint16_t(HiMode::Voice);
    band(0, 0, 70, 150, 10, 1);  // +3 dB low shelf at 100 Hz
    band(0, 1, 140, 80, 30, 0);  // -4 dB at 500 Hz
    band(0, 2, 200, 180, 20, 0); // +6 dB at 2 kHz (selected below)
    band(0, 3, 230, 60, 45, 0);  // -6 dB at 4 kHz, bypassed
    model.bandBypass[0][3] = 1;
    band(0, 4, 265, 90, 20, 2); // -3 dB high shelf at 9 kHz
    model.image.inputs[0].slots[kMicLowCutSlot].Set(60u << 16, 8u << 8); // BW -24 at 79 Hz
    band(5, 0, 60, 160, 20, 0);                                          // Out3 +4 dB at 79 Hz
    model.image.voiceOutputs[2].slots[kOut3LowCutSlot].Set(30u << 16, 10u << 8);
    model.image.voiceOutputs[2].slots[kOut3HighCutSlot].Set(118u << 16, 3u << 8);
}

std::unique_ptr<LMyFFTDraw> ChannelPlot(int w, int h) {
    auto draw = std::make_unique<LMyFFTDraw>();
    draw->resize(w, h);
    draw->ApplyChannelPlotSettings();
    return draw;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv90mix-gallery DIR\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "kv90mix-gallery: %s: cannot create the folder\n", argv[1]);
        return 2;
    }
    bool ok = true;
    LUnitControl model;
    Tune(model);

    // InA: bands, low cut, the selected band's overlay, all parameters shown.
    {
        auto draw = ChannelPlot(1030, 231);
        Plot plot(draw.get());
        BuildChannelResponse(model, 0, plot);
        plot.ShowBandOverlay(0, 2, 6.0, 1.26);
        draw->SetParameterDisplay(true);
        ok &= Save(*draw, dir, "plot_ina_overlay.png");
        // The low cut selected instead, parameter texts off.
        draw->SetParameterDisplay(false);
        plot.ShowBandOverlay(kOverlayLowCut, kLowCutSlot, 0.0, 0.0);
        ok &= Save(*draw, dir, "plot_ina_lowcut.png");
        // Channel EQ bypassed: the stored text over unchanged curves.
        plot.HideBandOverlay();
        draw->DrawTextA(1030 / 2 - 180, 231 / 2 - 60, 60, Vcl::BtnFace, "Times New Roman",
                        "BYPASS");
        ok &= Save(*draw, dir, "plot_ina_bypass.png");
    }
    // Out3 (subwoofer range) with both cut filters and a high-shelf overlay.
    {
        auto draw = ChannelPlot(1030, 231);
        draw->SetXMin(936.0);
        draw->SetXMax(2658.0);
        Plot plot(draw.get());
        BuildChannelResponse(model, 5, plot);
        plot.ShowBandOverlay(kOverlayHighCut, kHighCutSlot, 0.0, 0.0);
        ok &= Save(*draw, dir, "plot_out3_cuts.png");
    }
    // Out5: a narrow plot shows only four frequency labels.
    {
        auto draw = ChannelPlot(540, 231);
        Plot plot(draw.get());
        BuildChannelResponse(model, 7, plot);
        plot.ShowBandOverlay(1, 0, 0.0, 0.4);
        ok &= Save(*draw, dir, "plot_out5_narrow.png");
    }
    // Band editor of InA: band 3 current (green), band 4 bypassed.
    {
        TMyPEQGain peq;
        peq.setObjectName("peqPeqInA");
        peq.SetBypassBackColor(Vcl::Silver);
        peq.SetEditBackColor(Vcl::White);
        peq.SetChannelNumber(20);
        peq.resize(520, 530);
        for (int b = 0; b < 20; ++b) {
            const PeqBandPositions p = EditorBandOf(model, 0, b);
            peq.SetEqParamValue(b, PeqFreqOfPosition(p.freq), p.q, p.gain / 10.0, p.type, p.bypass);
        }
        peq.SetNowIndex(2);
        ok &= Save(peq, dir, "peq_ina.png");
    }
    // Level bars as the main window sets them up, at several levels.
    {
        QWidget strip;
        auto* row = new QHBoxLayout(&strip);
        for (int level : {0, 1, 2, 5, 8, 9, 10, 15}) {
            auto* bar = new LProgressBar;
            bar->setObjectName(QString("pbLevel%1").arg(level));
            bar->SetThirdNum(7);
            bar->SetMax(10);
            bar->setFixedSize(14, 175);
            bar->SetPosition(level);
            row->addWidget(bar);
        }
        strip.setStyleSheet("background: #202020");
        ok &= Save(strip, dir, "level_bars.png");
    }
    return ok ? 0 : 2;
}
