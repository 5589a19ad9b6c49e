/*
 * Builds the two bands and moves their values between trackbars, text fields and the model. A
 * moved trackbar leads to BandChanged, which rewrites the band's fields and then stores the band
 * through the model. While loading_ is set it stops after the fields, which is how LoadBands and
 * ApplyPreset move several trackbars without storing half-finished bands. Captions are filled in
 * at each showing, so a changed language appears the next time the dialog opens.
 */
#include "editor/dialogs/BandPairDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace kv90 {

namespace {
// Indexed by band, 0 low and 1 high, the same index the model receives. Names build object names
// and keys build text identifiers, so both lists must keep this order.
constexpr const char* kBandNames[] = {"Low", "High"};
constexpr const char* kBandKeys[] = {"_LO", "_HI"};
} // namespace

BandPairDialog::BandPairDialog(const Setup& setup, LUnitControl& model, Texts& texts,
                               QWidget* parent)
    : QDialog(parent), setup_(setup), model_(model), texts_(texts) {
    setObjectName(setup.form);
    const QString infix = setup.infix;
    auto* bands = new QHBoxLayout;
    bands->setSpacing(10);
    for (int band = 0; band < 2; ++band) {
        const QString stem = infix + kBandNames[band];
        const Range& freq = band == 0 ? setup.lowFreq : setup.highFreq;
        const Range& gain = band == 0 ? setup.lowGain : setup.highGain;
        auto& s = sliders_[size_t(band)];
        auto& f = fields_[size_t(band)];
        auto& c = captions_[size_t(band)];
        s[0] = MakeSlider("is" + stem + "Freq", freq.min, freq.max, freq.page, freq.design);
        s[1] = MakeSlider("is" + stem + "Gain", gain.min, gain.max, gain.page, gain.design);
        s[0]->setProperty("tag", 0);
        s[1]->setProperty("tag", 1);
        f[0] = MakeValueBox("cvd" + stem + "Freq", 84);
        f[1] = MakeValueBox("cvd" + stem + "Gain");
        c[0] = MakeLabel("lb" + stem + "Freq");
        c[1] = MakeLabel("lb" + stem + "Gain");
        auto* group = new QGroupBox;
        group->setObjectName("gb" + stem);
        // The group's title label carries the band's name (lbExciterLow).
        auto* title = MakeLabel("lb" + stem);
        auto* columns = new QHBoxLayout;
        columns->addWidget(SliderColumn(c[0], s[0], f[0], 160));
        columns->addWidget(SliderColumn(c[1], s[1], f[1], 160));
        auto* inner = new QVBoxLayout(group);
        inner->addWidget(title, 0, Qt::AlignHCenter);
        inner->addLayout(columns);
        groups_[size_t(band)] = group;
        bands->addWidget(group);
        for (int i = 0; i < 2; ++i)
            connect(s[size_t(i)], &QSlider::valueChanged, this,
                    [this, band] { BandChanged(band, false); });
    }
    // The fields show the design positions.
    loading_ = true;
    // The trackbars got their positions before they were connected, so the fields are filled by
    // hand. loading_ must be set here: BandChanged would otherwise call Channel(), which is pure
    // virtual and has no override yet while this constructor runs.
    BandChanged(0, false);
    BandChanged(1, false);
    loading_ = false;

    expert_ = MakeButton("bnExpert");
    karaoke_ = MakeButton("bnKaraoke");
    // Reads the dialog's own copy of the setup, as the constructor's argument may be gone by the
    // time of the click.
    connect(expert_, &QPushButton::clicked, this, [this] { ApplyPreset(setup_.expert); });
    connect(karaoke_, &QPushButton::clicked, this, [this] { ApplyPreset(setup_.karaoke); });
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(8);
    buttons_->addWidget(expert_);
    buttons_->addWidget(karaoke_);
    buttons_->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addLayout(bands);
    layout->addLayout(buttons_);
}

void BandPairDialog::LoadBands() {
    // The derived dialog chooses the record through Channel(). A trackbar signals only when its
    // position changes; an unchanged one already has the right text in its field.
    const InputRecord& in = model_.image.inputs[size_t(ToInt(Channel()))];
    loading_ = true;
    sliders_[0][0]->setValue(in.exciterLowFreq);
    sliders_[0][1]->setValue(in.exciterLowGain);
    sliders_[1][0]->setValue(in.exciterHighFreq);
    sliders_[1][1]->setValue(in.exciterHighGain);
    loading_ = false;
}

void BandPairDialog::ApplyPreset(const Preset& p) {
    // Without this, the first trackbar to move would store its new value together with the other
    // one's old value. The two calls at the end store each finished band once, even if no trackbar
    // moved, and pass `append` as true where a moved trackbar passes false.
    loading_ = true;
    sliders_[0][1]->setValue(p.lowGain);
    sliders_[0][0]->setValue(p.lowFreq);
    sliders_[1][0]->setValue(p.highFreq);
    sliders_[1][1]->setValue(p.highGain);
    loading_ = false;
    BandChanged(0, true);
    BandChanged(1, true);
}

// Reads both trackbars whichever one moved, because the model takes a band's frequency and gain
// together.
void BandPairDialog::BandChanged(int band, bool append) {
    const int freq = sliders_[size_t(band)][0]->value();
    const int gain = sliders_[size_t(band)][1]->value();
    fields_[size_t(band)][0]->setText(QString::fromStdString(
        FreqText(freq, band == 0 ? FreqStyle::ExciterLow : FreqStyle::ExciterHigh)));
    fields_[size_t(band)][1]->setText(QString::fromStdString(ExciterGainText(gain)));
    if (loading_) return;
    model_.SetExciterBand(Channel(), band, gain, freq, append);
}

void BandPairDialog::showEvent(QShowEvent* event) {
    const std::string& k = setup_.keys;
    setWindowTitle(texts_.Plain(k + "_TITLE"));
    expert_->setText(texts_.Text(k + "_EXPERT"));
    karaoke_->setText(texts_.Text(k + "_KARAOKE"));
    for (int band = 0; band < 2; ++band) {
        const std::string b = k + kBandKeys[band];
        // The band's title label is not kept as a member, so it is found by the object name the
        // constructor gave it. For the infix "Exciter" and band 0 that is lbExciterLow.
        const QString name = QString::fromLatin1("lb") + setup_.infix + kBandNames[band];
        if (auto* title = findChild<QLabel*>(name)) title->setText(texts_.Text(b + "_PARAM"));
        captions_[size_t(band)][0]->setText(texts_.Text(b + "_FREQ"));
        captions_[size_t(band)][1]->setText(texts_.Text(b + "_GAIN"));
    }
    QDialog::showEvent(event);
}

} // namespace kv90
