/*
 * Edits one channel's compressor. A slider move refreshes its text field, and the curve for
 * threshold and ratio, then writes the model's four values back through Apply with the moved one
 * replaced. Loading runs through the same handlers with loading_ raised, so they stop after the
 * display part. Until Load has named a channel, channel_ is -1 and moves change the display only.
 */
#include "editor/dialogs/CompressorDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"
#include "model/ValueScales.h"
#include "widgets/LCompCurve.h"
#include "widgets/LRectLed.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

namespace kv90 {

namespace {
constexpr int kThresholdMin = -80; // half-dB steps: -40 dB .. +20 dB
// Same order as the labels in the constructor, since showEvent pairs keys and captions by index.
constexpr const char* kCaptionKeys[] = {"SID_COMP_THRESHOLD", "SID_COMP_ATTACK", "SID_COMP_RELEASE",
                                        "SID_COMP_RATIO", "SID_COMP_LED"};
} // namespace

CompressorDialog::CompressorDialog(LUnitControl& model, Texts& texts, QWidget* parent)
    : QDialog(parent), model_(model), texts_(texts) {
    setObjectName("fmComp");
    threshold_ = MakeSlider("isThreshold", kThresholdMin, 40, 10, 40);
    attack_ = MakeSlider("isAttack", 0, 199, 10, 49);
    release_ = MakeSlider("isRelease", 0, 998, 10, 499);
    ratio_ = MakeSlider("isRatio", 0, kCompRatioLimitIndex, 10, 7);
    thresholdText_ = MakeValueBox("cvdThreshold", 76);
    attackText_ = MakeValueBox("cvdAttack");
    releaseText_ = MakeValueBox("cvdRelease");
    ratioText_ = MakeValueBox("cvdRatio");
    const char* labels[] = {"lbThreshold", "lbAttack", "lbRelease", "lbRatio", "lbCompLed"};
    for (int i = 0; i < 5; ++i)
        captions_[i] = MakeLabel(labels[i]);
    led_ = new LRectLed;
    led_->setObjectName("ilrCompLed");
    led_->SetActiveColour(QColor(255, 255, 0));
    curve_ = new LCompCurve;
    curve_->setObjectName("ipComp");

    connect(threshold_, &QSlider::valueChanged, this, &CompressorDialog::ThresholdChanged);
    connect(attack_, &QSlider::valueChanged, this, &CompressorDialog::AttackChanged);
    connect(release_, &QSlider::valueChanged, this, &CompressorDialog::ReleaseChanged);
    connect(ratio_, &QSlider::valueChanged, this, &CompressorDialog::RatioChanged);
    // The fields show the design positions until the first change.
    loading_ = true;
    // The sliders got their positions before the signals were connected, so the handlers are
    // called by hand to fill the fields. They also draw, so curve_ must exist by now.
    ThresholdChanged(threshold_->value());
    AttackChanged(attack_->value());
    ReleaseChanged(release_->value());
    RatioChanged(ratio_->value());
    loading_ = false;
    curve_->SetCurve({{20, 20}, {-10, -10}, {-40, -40}});
    curve_->SetMarker({20.4, 19.8});

    auto* sliders = new QHBoxLayout;
    sliders->setSpacing(6);
    sliders->addWidget(SliderColumn(captions_[0], threshold_, thresholdText_, 200));
    sliders->addWidget(SliderColumn(captions_[1], attack_, attackText_, 200));
    sliders->addWidget(SliderColumn(captions_[2], release_, releaseText_, 200));
    sliders->addWidget(SliderColumn(captions_[3], ratio_, ratioText_, 200));
    auto* ledRow = new QHBoxLayout;
    ledRow->addStretch(1);
    ledRow->addWidget(led_);
    ledRow->addWidget(captions_[4]);
    auto* right = new QVBoxLayout;
    right->addWidget(curve_, 1);
    right->addLayout(ledRow);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(14);
    layout->addLayout(sliders);
    layout->addLayout(right, 1);
    resize(620, 320);
}

void CompressorDialog::SetSliders(const CompValues& v) {
    // During Load, channel_ still names the previous channel here; without this flag the new
    // channel's values would be written to that one.
    loading_ = true;
    // The model counts the threshold from 0: 80 becomes position 0 (0 dB), 120 becomes position 40
    // (+20 dB).
    threshold_->setValue(int(v.threshold) + kThresholdMin);
    attack_->setValue(v.attack);
    release_->setValue(v.release);
    ratio_->setValue(v.ratio);
    loading_ = false;
}

void CompressorDialog::Load(int channel) {
    SetSliders(model_.GetComp(ChannelIndex(channel)));
    channel_ = channel;
    led_->SetActive(false);
}

void CompressorDialog::Reload() {
    if (channel_ >= 0) SetSliders(model_.GetComp(ChannelIndex(channel_)));
}

void CompressorDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain("SID_COMP_TITLE"));
    for (int i = 0; i < 5; ++i)
        captions_[i]->setText(texts_.Text(kCaptionKeys[i]));
    QDialog::showEvent(event);
}

void CompressorDialog::DrawCurve() {
    // Half-dB positions become dB: -24 gives -12.0. The ratio position is a table index, bounded
    // by the slider's range of 0 to kCompRatioLimitIndex.
    curve_->SetTransfer(threshold_->value() * 0.5, kCompRatio[size_t(ratio_->value())]);
}

// SetComp takes ratio, attack, release, threshold, which is not the order of the sliders. The
// handlers check channel_ before they call this.
void CompressorDialog::Apply(CompValues v) {
    model_.SetComp(ChannelIndex(channel_), v.ratio, v.attack, v.release, v.threshold);
}

void CompressorDialog::ThresholdChanged(int position) {
    thresholdText_->setText(QString::fromStdString(CompThresholdText(position - kThresholdMin)));
    DrawCurve();
    if (loading_ || channel_ < 0) return;
    // The mirror gets the slider position (-80 to 40), not the stored value, and runs before the
    // model has the new threshold.
    if (mirror_) mirror_(channel_, position);
    // Read afresh at each move, so the other three values stay as the model holds them now,
    // whatever the sliders show.
    CompValues v = model_.GetComp(ChannelIndex(channel_));
    v.threshold = uint16_t(position - kThresholdMin);
    Apply(v);
}

// Attack positions are the stored values themselves, without an offset. The curve does not depend
// on times, so it is not redrawn.
void CompressorDialog::AttackChanged(int position) {
    attackText_->setText(QString::fromStdString(CompTimeText(position)));
    if (loading_ || channel_ < 0) return;
    CompValues v = model_.GetComp(ChannelIndex(channel_));
    v.attack = uint16_t(position);
    Apply(v);
}

void CompressorDialog::ReleaseChanged(int position) {
    releaseText_->setText(QString::fromStdString(CompTimeText(position)));
    if (loading_ || channel_ < 0) return;
    CompValues v = model_.GetComp(ChannelIndex(channel_));
    v.release = uint16_t(position);
    Apply(v);
}

void CompressorDialog::RatioChanged(int position) {
    ratioText_->setText(QString::fromStdString(CompRatioText(position)));
    DrawCurve();
    if (loading_ || channel_ < 0) return;
    CompValues v = model_.GetComp(ChannelIndex(channel_));
    v.ratio = uint16_t(position);
    Apply(v);
}

} // namespace kv90
