/*
 * Gives the application its dark look through a Fusion-based proxy style, a palette and a font,
 * which ApplyTheme installs together. Colours and fonts of single widgets are set in polish, which
 * Qt runs before a widget is first shown, so the properties and object names it tests must be in
 * place by then. The drawing methods read their properties again when they paint, so a change
 * there shows at the next repaint. The metrics returned by the style also shape the rectangles
 * that the slider painting asks for. PaintArea works apart from the style and colours the window's
 * large areas.
 */
#include "editor/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOption>

namespace kv90 {

namespace {

// The colours of the theme.
const QColor kWindow(0x1b, 0x1f, 0x24);
const QColor kMain(0x16, 0x19, 0x1d);
const QColor kBar(0x1f, 0x23, 0x29);
const QColor kSection(0x1d, 0x21, 0x26);
const QColor kSectionBorder(0x2e, 0x34, 0x3c);
const QColor kPlotGroup(0x11, 0x14, 0x17);
// Default for labels and button captions; edit fields and plot titles take the brighter tone that
// follows.
const QColor kText(0xdf, 0xe5, 0xeb);
const QColor kBright(0xe9, 0xed, 0xf2);
const QColor kMuted(0x8f, 0xa3, 0xb8);
const QColor kButton(0x2a, 0x30, 0x38);
const QColor kButtonBorder(0x3b, 0x43, 0x4d);
// Fills the lit part of a trackbar and the text selection; a lighter shade of it borders the
// focused knob.
const QColor kAccent(0x2f, 0x7f, 0xc4);
// The checked colour of a button that matches none of the special cases in OnColour.
const QColor kRadioOn(0x1e, 0x6f, 0xb3);
const QColor kToggleOn(0xb3, 0x40, 0x1e);
const QColor kPageOn(0x17, 0x3b, 0x5c);
const QColor kLinked(0x1b, 0x7a, 0x3d);
const QColor kAllMuteOn(0xc6, 0x28, 0x28);
const QColor kLime(0x7c, 0xfc, 0x00);
const QColor kNoSignal(0xff, 0xd5, 0x4f);
const QColor kValueText(0x7f, 0xe0, 0xff);
const QColor kValueBack(0x0f, 0x12, 0x15);
const QColor kPreset(0xff, 0xd3, 0x5c);

// A null widget and a property that was not set both count as false. The drawing methods rely on
// this, as a style may be asked to paint without a widget.
bool Flag(const QWidget* w, const char* property) {
    return w && w->property(property).toBool();
}

// Latin text in a clean sans face; the CJK face covers the Chinese characters.
QFont EditorFont() {
    QFont f = QApplication::font();
    QStringList families = {"Noto Sans", "DejaVu Sans"};
    const QStringList available = QFontDatabase::families();
    // The first face found wins and goes behind the Latin ones, so Latin letters keep their own
    // face and only glyphs missing there come from it. With none installed the list stays Latin
    // and Qt picks its own fallback.
    for (const char* cjk : {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei"})
        if (available.contains(cjk)) {
            families << cjk;
            break;
        }
    f.setFamilies(families);
    // A size in points, not pixels, grows with the screen's DPI. The value boxes also need it,
    // because they copy the point size of their widget's font.
    f.setPointSizeF(9.0);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Changes a copy of the widget's palette, since palette() is read-only. Setting a role without
// naming a group covers active, inactive and disabled alike, so a widget coloured here keeps that
// colour when it is disabled.
void SetColour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// Leaving out `bold` also clears a bold weight the widget had before.
void SetPointSize(QWidget* w, double points, bool bold = false) {
    QFont f = w->font();
    f.setPointSizeF(points);
    f.setBold(bold);
    w->setFont(f);
}

// Fusion with the editor's own buttons, frames and trackbars. A style, not a style sheet:
// a sheet would be matched against every one of the window's thousands of controls.
class EditorStyle : public QProxyStyle {
  public:
    // Keeps a button with a single letter wide enough to hit.
    static constexpr int kLeastButtonWidth = 28;

    // The proxy style takes ownership of the Fusion style it wraps.
    EditorStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    // The base style goes first so that the settings made here have the last word. QLabel derives
    // from QFrame, so labels must be tested before frames; the other way round they would end in
    // the frame branch and lose their colours.
    void polish(QWidget* w) override {
        QProxyStyle::polish(w);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (Flag(edit, "keyBox")) {
                // With frame, ground and text all invisible the box keeps its place and its
                // content but shows neither.
                edit->setFrame(false);
                SetColour(edit, QPalette::Base, Qt::transparent);
                SetColour(edit, QPalette::Text, Qt::transparent);
            } else if (Flag(edit, "valueBox")) {
                SetColour(edit, QPalette::Base, kValueBack);
                SetColour(edit, QPalette::Text, kValueText);
                // Only the size is carried over; weight and slant start from the plain face. The
                // widget's font must have a point size, since one set in pixels reports -1.
                QFont f("DejaVu Sans Mono");
                f.setPointSizeF(w->font().pointSizeF());
                edit->setFont(f);
            }
        } else if (auto* spin = qobject_cast<QSpinBox*>(w); spin && Flag(spin, "arrowsOnly")) {
            // Only the arrows show; the value is the trackbar's.
            SetColour(spin, QPalette::Text, Qt::transparent);
            // A spin box selects its number after a step, so the selection colours have to vanish
            // too or the hidden value would reappear.
            SetColour(spin, QPalette::HighlightedText, Qt::transparent);
            SetColour(spin, QPalette::Highlight, Qt::transparent);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString name = label->objectName();
            if (Flag(label, "plotTitle")) {
                SetPointSize(label, 10, true);
                SetColour(label, QPalette::WindowText, kBright);
            } else if (Flag(label, "keyHelp") || Flag(label, "columnTitle")) {
                SetColour(label, QPalette::WindowText, kMuted);
            } else if (Flag(label, "smallCaption")) {
                SetPointSize(label, 7);
            } else if (Flag(label, "scaleLabel")) {
                SetPointSize(label, 7);
                SetColour(label, QPalette::WindowText, QColor(0x7d, 0x88, 0x94));
            } else if (name == "lbPstNum" || name == "lbPstName") {
                // These two are known by object name instead of a property. The properties tested
                // above take precedence, as the first match ends the chain.
                SetPointSize(label, 11, true);
                SetColour(label, QPalette::WindowText, kPreset);
            }
        } else if (auto* frame = qobject_cast<QFrame*>(w)) {
            if (Flag(frame, "section") || Flag(frame, "plotGroup")) {
                // A styled panel gives the frame a border width, which keeps its contents off the
                // edge. The frame then paints through CE_ShapedFrame, which drawControl takes over
                // for the same two properties.
                frame->setFrameShape(QFrame::StyledPanel);
                // Without the automatic fill the parent's colour shows through outside the rounded
                // corners.
                frame->setAutoFillBackground(false);
            }
        }
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* w) const override {
        if (element == CE_ShapedFrame && (Flag(w, "section") || Flag(w, "plotGroup"))) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(Flag(w, "plotGroup") ? QColor(0x2a, 0x2f, 0x36) : kSectionBorder, 1));
            p->setBrush(Flag(w, "plotGroup") ? kPlotGroup : kSection);
            // A pen one pixel wide is centred on its path, so the half pixel inset puts the border
            // on whole pixels. A rectangle 100 wide runs from 0.5 to 99.5 and its lines cover 0 to
            // 1 and 99 to 100.
            p->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            p->restore();
            return;
        }
        if (element == CE_PushButtonLabel) {
            if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                // The option is const, so the caption colour goes into a copy; Fusion still lays
                // out and draws the text and icon itself.
                QStyleOptionButton label(*b);
                label.palette.setColor(QPalette::ButtonText, LabelColour(*b, w));
                QProxyStyle::drawControl(element, &label, p, w);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, p, w);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* w) const override {
        // Only the panel is painted here; the caption comes separately through CE_PushButtonLabel.
        // Other button classes keep Fusion's panel.
        if (element == PE_PanelButtonCommand && qobject_cast<const QPushButton*>(w)) {
            const bool on = option->state & State_On;
            const bool down = option->state & State_Sunken;
            const bool hover = option->state & State_MouseOver;
            const bool enabled = option->state & State_Enabled;
            // Disabled wins over pressed, and pressed over hovered, so only one change is applied
            // to the base colour. For the plain face, whose brightest channel is 56, hovering
            // gives about 66 and pressing about 45.
            QColor face = on ? OnColour(w) : kButton;
            if (!enabled)
                face = QColor(0x23, 0x27, 0x2d);
            else if (down)
                face = face.darker(125);
            else if (hover)
                face = face.lighter(118);
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            // The bright border marks a checked button, but not while it is disabled.
            p->setPen(QPen(on && enabled ? face.lighter(140) : kButtonBorder, 1));
            p->setBrush(face);
            const double radius = Flag(w, "bandButton") ? 3 : 4;
            p->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            p->restore();
            return;
        }
        if (element == PE_FrameFocusRect) return; // the focused control's border shows it
        QProxyStyle::drawPrimitive(element, option, p, w);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* p,
                            const QWidget* w) const override {
        // The slider is drawn completely here, groove, ticks and knob, so Fusion must not run
        // afterwards and paint over it.
        if (control == CC_Slider) {
            if (const auto* s = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
                DrawSlider(*s, p, w);
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, p, w);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* w) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, w);
        // Fusion makes every button with a text at least 80 pixels wide. The window's dense
        // pages ask only for what the text needs ("b", "#", "OFF" next to wide band tables);
        // dialogs keep the usual width of their OK and Cancel.
        if (type == CT_PushButton && w && !qobject_cast<const QDialog*>(w->window())) {
            // Only the width is replaced; the height stays Fusion's. If margin were 6 and frame 1,
            // a text 8 wide would need 22 and get 28, while one 40 wide would get 54.
            const int margin = pixelMetric(PM_ButtonMargin, option, w);
            const int frame = pixelMetric(PM_DefaultFrameWidth, option, w);
            size.setWidth(std::max(contents.width() + 2 * (margin + frame), kLeastButtonWidth));
        }
        return size;
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* w) const override {
        // Fusion asks the proxy for these values when it places the groove and handle, so they
        // decide the rectangles DrawSlider receives: a handle is 12 along its travel and 18
        // across.
        switch (metric) {
        case PM_SliderThickness:
            return 18;
        case PM_SliderLength:
            return 12;
        default:
            return QProxyStyle::pixelMetric(metric, option, w);
        }
    }

  private:
    // The two object names come first, so they override the button's properties. The widget must
    // not be null, which the caller has made sure of by its cast.
    static QColor OnColour(const QWidget* w) {
        const QString name = w->objectName();
        if (name == "rzbMenuLink") return kLinked;
        if (name == "rzbAllMute") return kAllMuteOn;
        if (Flag(w, "pageButton")) return kPageOn;
        if (w->property("kind").toString() == "toggle") return kToggleOn;
        return kRadioOn;
    }

    // Disabled outranks the rest. A page button is settled before the signal test, so the
    // no-signal colour does not reach it; other buttons show that colour checked or unchecked.
    static QColor LabelColour(const QStyleOptionButton& b, const QWidget* w) {
        if (!(b.state & State_Enabled)) return QColor(0x66, 0x70, 0x7b);
        if (Flag(w, "pageButton")) return (b.state & State_On) ? kLime : Qt::white;
        if (w && w->property("signal").toString() == "absent") return kNoSignal;
        return (b.state & State_On) ? Qt::white : kText;
    }

    // Painted from back to front: track, lit part, ticks, then the knob, which covers the end of
    // the lit part.
    void DrawSlider(const QStyleOptionSlider& s, QPainter* p, const QWidget* w) const {
        const QRect groove = subControlRect(CC_Slider, &s, SC_SliderGroove, w);
        const QRect handle = subControlRect(CC_Slider, &s, SC_SliderHandle, w);
        const bool horizontal = s.orientation == Qt::Horizontal;
        const bool enabled = s.state & State_Enabled;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // A strip 4 thick in the middle of the groove. For a horizontal groove covering rows 0 to
        // 17 the centre is row 8, so the strip runs from 6 to 10.
        QRectF track = horizontal
                           ? QRectF(groove.left(), groove.center().y() - 2, groove.width(), 4)
                           : QRectF(groove.center().x() - 2, groove.top(), 4, groove.height());
        p->setPen(QPen(QColor(0x2b, 0x31, 0x39), 1));
        p->setBrush(QColor(0x0d, 0x0f, 0x12));
        p->drawRoundedRect(track, 2, 2);
        // The part below (or left of) the handle is lit.
        QRectF lit = track;
        if (horizontal)
            lit.setRight(handle.center().x());
        else
            lit.setTop(handle.center().y());
        p->setPen(Qt::NoPen);
        p->setBrush(enabled ? kAccent : QColor(0x3a, 0x42, 0x4c));
        p->drawRoundedRect(lit, 2, 2);
        // Ticks appear on vertical trackbars only. The interval has to be positive, because a step
        // of 0 would keep the loop below from ending.
        if (s.tickPosition != QSlider::NoTicks && s.tickInterval > 0 && !horizontal) {
            p->setPen(QPen(QColor(0x3a, 0x42, 0x4c), 1));
            const int span = s.maximum - s.minimum;
            for (int v = s.minimum; v <= s.maximum; v += s.tickInterval) {
                const int y = QStyle::sliderPositionFromValue(s.minimum, s.maximum, v,
                                                              groove.height() - handle.height(),
                                                              !s.upsideDown) +
                              groove.top() + handle.height() / 2;
                // The marks stand clear of the track on both sides: for a track from 6 to 10 they
                // cover 0 to 3 and 13 to 16.
                p->drawLine(QPointF(track.left() - 6, y), QPointF(track.left() - 3, y));
                p->drawLine(QPointF(track.right() + 3, y), QPointF(track.right() + 6, y));
                if (span <= 0) break;
            }
        }
        // One pixel comes off both sides across the direction of travel, so a horizontal handle of
        // 12 by 18 becomes a knob of 12 by 16.
        QRectF knob = QRectF(handle).adjusted(horizontal ? 0 : 1, horizontal ? 1 : 0,
                                              horizontal ? 0 : -1, horizontal ? -1 : 0);
        // The shading runs across the travel: downwards on a horizontal trackbar, left to right on
        // a vertical one.
        QLinearGradient g(knob.topLeft(), horizontal ? knob.bottomLeft() : knob.topRight());
        const bool focused = s.state & State_HasFocus;
        const QColor top = !enabled  ? QColor(0x59, 0x61, 0x6b)
                           : focused ? QColor(0x4f, 0xc3, 0xf7)
                                     : QColor(0xe6, 0xeb, 0xf1);
        g.setColorAt(0, top);
        g.setColorAt(1, top.darker(125));
        p->setPen(QPen(focused ? kAccent.lighter(140) : QColor(0x0b, 0x0d, 0x10), 1));
        p->setBrush(g);
        p->drawRoundedRect(knob, 3, 3);
        p->restore();
    }
};

} // namespace

void ApplyTheme(QApplication& app) {
    // The application takes ownership of the style. It is set before the palette because switching
    // styles can put the palette back to its defaults.
    app.setStyle(new EditorStyle);
    QPalette p;
    p.setColor(QPalette::Window, kWindow);
    p.setColor(QPalette::WindowText, kText);
    p.setColor(QPalette::Base, QColor(0x12, 0x15, 0x19));
    p.setColor(QPalette::AlternateBase, kSection);
    p.setColor(QPalette::Text, kBright);
    p.setColor(QPalette::Button, kButton);
    p.setColor(QPalette::ButtonText, kText);
    p.setColor(QPalette::Highlight, kAccent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, kButton);
    p.setColor(QPalette::ToolTipText, QColor(0xf1, 0xf4, 0xf7));
    p.setColor(QPalette::Light, QColor(0x45, 0x4d, 0x57));
    p.setColor(QPalette::Midlight, QColor(0x34, 0x3b, 0x44));
    p.setColor(QPalette::Mid, kButtonBorder);
    p.setColor(QPalette::Dark, QColor(0x0d, 0x0f, 0x12));
    p.setColor(QPalette::Shadow, QColor(0x05, 0x06, 0x07));
    p.setColor(QPalette::PlaceholderText, kMuted);
    // Must follow the calls above: they set a role for all groups and would overwrite the disabled
    // colours. Base and button colours stay the same when disabled.
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x66, 0x70, 0x7b));
    app.setPalette(p);
    app.setFont(EditorFont());
}

// The backgrounds of the window's areas.
void PaintArea(QWidget* area, Area kind) {
    // A plain child widget lets its parent show through unless it fills itself, and the fill uses
    // the Window role. Children without a Window colour of their own inherit this one.
    area->setAutoFillBackground(true);
    SetColour(area, QPalette::Window, kind == Area::Bar ? kBar : kMain);
}

} // namespace kv90
