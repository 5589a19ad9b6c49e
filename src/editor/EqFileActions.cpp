/*
 * Moves equaliser bands between text files and the channel being edited. Both directions start by
 * asking Channel() which channel that is and stop with a message when there is none. An import
 * runs through reading, parsing and snapping to the channel's grid, and the first stage that fails
 * ends it; the model changes only in the callback handed to the preview. An export settles its
 * file name, asks before replacing a file, and then writes the text in one go.
 */
#include "editor/EqFileActions.h"

#include "editor/EditorContext.h"
#include "editor/EditorSession.h"
#include "editor/FileActions.h"
#include "editor/MainMenus.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/EqImportDialog.h"
#include "editor/dialogs/FileChooser.h"
#include "editor/dialogs/InformationDialog.h"
#include "editor/texts/Texts.h"
#include "eqfile/EqExport.h"
#include "eqfile/EqImport.h"
#include "eqfile/EqReport.h"
#include "eqfile/EqTextParser.h"
#include "model/FileIo.h"
#include "model/PresetFiles.h"
#include "widgets/TMyPEQGain.h"

#include <QFileInfo>
#include <QPushButton>
#include <algorithm>
#include <sstream>

namespace kv90 {

namespace {

// Errors past these many are counted, not listed: the first ones show what is wrong.
constexpr size_t kErrorsListed = 12;

// Indexed by page 0..7, in page order; the gain page has no entry because it has no channel.
constexpr const char* kPageKeys[] = {"SID_PANEL_MICA", "SID_PANEL_MICB",   "SID_PANEL_MUSIC",
                                     "SID_PANEL_MAIN", "SID_PANEL_CENTER", "SID_PANEL_SUBWOOF",
                                     "SID_PANEL_AUX",  "SID_PANEL_EFFECT"};

// Each entry starts with a line break, so the result can follow a heading directly. Fifteen errors
// give twelve lines and then "(3 more)". An error whose line is 0 or less concerns no single line
// and gets no number.
QString ErrorLines(const std::vector<EqLineError>& errors) {
    QString out;
    for (size_t i = 0; i < errors.size() && i < kErrorsListed; ++i) {
        const EqLineError& e = errors[i];
        out += "\n" + (e.line > 0 ? QString("line %1: ").arg(e.line) : QString()) +
               QString::fromStdString(e.reason);
    }
    if (errors.size() > kErrorsListed)
        out += QString("\n(%1 more)").arg(errors.size() - kErrorsListed);
    return out;
}

// Channels 3 to 6 are the main, center, subwoofer and aux pages.
bool IsOutput(int channel) {
    return channel >= 3 && channel <= 6;
}

} // namespace

// The preview dialog is a child of the root widget, which deletes it; preview_ is only a plain
// pointer to it.
EqFileActions::EqFileActions(EditorContext& editor, FileActions& files, ConfirmDialog& confirm)
    : QObject(&editor.Root()), editor_(editor), files_(files), confirm_(confirm),
      preview_(new EqImportDialog(editor.GetTexts(), &editor.Root())) {
    setObjectName("eqFileActions");
    MainMenus& menus = editor.Menus();
    menus.OnChosen("ImportEq", [this](int) { ImportClick(); });
    menus.OnChosen("ExportEq", [this](int) { ExportClick(); });
}

// Pages 0 to 6 are their own channel. The effect page covers two: 8 while the rzbEqSelRvb button
// is checked, otherwise 7, also when the button is not found. Any other page gives -1.
int EqFileActions::Channel() const {
    const int page = editor_.CurrentPage();
    int channel = page;
    if (page == kEffectPage) {
        auto* reverb = editor_.Root().findChild<QPushButton*>("rzbEqSelRvb");
        channel = reverb && reverb->isChecked() ? 8 : 7;
    } else if (page < 0 || page >= kEffectPage) {
        return -1;
    }
    // Outputs in the automatic mode take no edits: their band table is disabled.
    auto* table = editor_.Root().findChild<TMyPEQGain*>(
        QString::fromStdString("peqPeq" + std::string(kChannelSuffix[channel])));
    // isEnabled() is also false when a parent widget is disabled, so disabling a whole group turns
    // import and export away too.
    return table && table->isEnabled() ? channel : -1;
}

// Channels 7 and 8 share the effect page's caption, since min(8, 7) is 7; the suffix is looked up
// with the channel itself.
QString EqFileActions::ChannelCaption(int channel) const {
    return editor_.GetTexts().Text(kPageKeys[std::min(channel, kEffectPage)]) + " (" +
           kChannelSuffix[channel] + ")";
}

void EqFileActions::ImportClick() {
    Texts& texts = editor_.GetTexts();
    InformationDialog& info = editor_.Information();
    const int channel = Channel();
    if (channel < 0) {
        info.ShowText(texts.Text("SID_EQ_IMPORT_NO_CHANNEL"));
        return;
    }
    const QString path = files_.Chooser().OpenFileName(&editor_.Root(), FileKind::EqText);
    if (path.isEmpty()) return;
    // The read may go one byte past the limit. A file of exactly kMaxEqTextBytes passes the size
    // test below, and one byte more is refused.
    auto read = ReadFileBytes(path.toStdString(), kMaxEqTextBytes + 1);
    if (!read) {
        info.ReportFileError(path.toStdString(), read.error());
        return;
    }
    if (read.value().size > kMaxEqTextBytes) {
        info.ReportFileError(path.toStdString(), "is " + std::to_string(read.value().size) +
                                                     " bytes long; a filter list is at most 1 MiB");
        return;
    }
    const Bytes& bytes = read.value().bytes;
    const EqText text =
        ParseEqText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    EqImport import;
    // Snapping runs only on a list that parsed, so the errors shown come from one stage, never
    // from both. A single error refuses the whole list.
    if (text.ok()) import = SnapEqFilters(text.filters, channel);
    const std::vector<EqLineError>& errors = text.ok() ? import.errors : text.errors;
    const QString name = QFileInfo(path).fileName();
    if (!errors.empty()) {
        info.ShowText(texts.Text("SID_EQ_IMPORT_ERROR") + "\n" + name + ErrorLines(errors));
        return;
    }

    // The report names the voice or dance set for outputs only; for other channels it stays empty.
    const LUnitControl& model = editor_.Session().Model();
    std::string set;
    if (IsOutput(channel))
        set = model.image.system.hiMode == uint16_t(HiMode::Voice) ? "voice" : "dance";
    std::ostringstream report;
    WriteEqReport({name.toStdString(), "", set}, text, import, report);
    // The callback keeps its own copy of the import, because the local one ends with this method.
    // The channel was settled when the filters were snapped, so changing the page meanwhile does
    // not redirect the import.
    preview_->Preview(import, ChannelCaption(channel), name, QString::fromStdString(report.str()),
                      [this, import] { ApplyEqImport(editor_.Session().Model(), import); });
}

void EqFileActions::ExportClick() {
    const int channel = Channel();
    if (channel < 0) {
        editor_.Information().ShowText(editor_.GetTexts().Text("SID_EQ_IMPORT_NO_CHANNEL"));
        return;
    }
    const QString chosen = files_.Chooser().SaveFileName(&editor_.Root(), FileKind::EqText);
    if (chosen.isEmpty()) return;
    // PresetFileName may alter the chosen name, so the path tested, asked about and written is the
    // resulting one. Channel and path are captured by value and stay fixed while the question is
    // open.
    const std::string path = PresetFileName(chosen.toStdString(), ".txt");
    if (QFileInfo::exists(QString::fromStdString(path)))
        confirm_.Ask(
            "SID_CONFIRM_OVERWRITE", [this, channel, path] { Export(channel, path); },
            QString::fromStdString(path));
    else
        Export(channel, path);
}

// The span only borrows the bytes of text, which must therefore live until the write returns.
void EqFileActions::Export(int channel, const std::string& path) {
    const std::string text = ExportEqText(editor_.Session().Model(), channel, EqFormat::Apo);
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    if (auto written = WriteFileAtomically(path, std::span<const uint8_t>(data, text.size()));
        !written)
        editor_.Information().ReportFileError(path, written.error());
}

} // namespace kv90
