/*
 * Runs the four file commands of the File menu. Each gets its path from the chooser, where an
 * empty answer means the user cancelled and nothing happens. Files going in are read completely
 * before any question is asked, and the link manager then applies or downloads them. An upload
 * works the other way round: it starts without a name, and AskUnitFileName() supplies one at its
 * end.
 */
#include "editor/FileActions.h"

#include "editor/EditTracker.h"
#include "editor/EditorContext.h"
#include "editor/EditorSession.h"
#include "editor/MainMenus.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/FileChooser.h"
#include "editor/dialogs/InformationDialog.h"
#include "editor/texts/Texts.h"
#include "model/PresetFiles.h"

#include <QFileInfo>

namespace kv90 {

FileActions::FileActions(EditorContext& editor, EditTracker& edits, ConfirmDialog& confirm)
    : QObject(&editor.Root()), editor_(editor), edits_(edits), confirm_(confirm),
      chooser_(std::make_unique<DialogFileChooser>()) {
    MainMenus& menus = editor.Menus();
    menus.OnChosen("Open", [this](int) { OpenClick(); });
    menus.OnChosen("Save", [this](int) { SaveClick(); });
    menus.OnChosen("Upload", [this](int) { UploadClick(); });
    menus.OnChosen("Download", [this](int) { DownloadClick(); });
}

FileActions::~FileActions() = default;

// A null chooser is ignored, so chooser_ is never null and Chooser() can dereference it.
void FileActions::SetChooser(std::unique_ptr<FileChooser> chooser) {
    if (chooser) chooser_ = std::move(chooser);
}

void FileActions::OpenClick() {
    const QString path = chooser_->OpenFileName(&editor_.Root(), FileKind::Preset);
    if (path.isEmpty()) return;
    auto body = ReadPresetFile(path.toStdString());
    if (!body) {
        editor_.Information().ShowInformation("SID_INFO_ERROR_FILE", nullptr);
        return;
    }
    // The lambda owns the file's contents and name, so it can run after this method has returned.
    auto apply = [this, body = std::move(body.value()), name = QFileInfo(path).fileName()] {
        editor_.Session().Link().ApplyPresetFile(body);
        editor_.ShowFeedback(editor_.GetTexts().Text("SID_ST_PRESET_FILE").arg(name));
    };
    // With no link, or with nothing unsaved, the file is applied at once.
    if (editor_.Session().Link().IsConnected() && edits_.Unsaved())
        confirm_.Ask("SID_CONFIRM_DISCARD", apply);
    else
        apply();
}

void FileActions::SaveClick() {
    const QString chosen = chooser_->SaveFileName(&editor_.Root(), FileKind::Preset);
    if (chosen.isEmpty()) return;
    const std::string path = PresetFileName(chosen.toStdString(), ".prs");
    // The name rule may have changed the name: ask about the file that will be written.
    if (QFileInfo::exists(QString::fromStdString(path)))
        confirm_.Ask(
            "SID_CONFIRM_OVERWRITE", [this, path] { WritePresetFile(path); },
            QString::fromStdString(path));
    else
        WritePresetFile(path);
}

// Saved() is reached only after a successful write; after a failed one the edits still count as
// unsaved.
void FileActions::WritePresetFile(const std::string& path) {
    if (auto saved = SavePresetFile(editor_.Session().Model(), path); !saved) {
        editor_.Information().ReportFileError(path, saved.error());
        return;
    }
    edits_.Saved();
}

void FileActions::UploadClick() {
    editor_.Session().Link().UploadUnit();
}

// The caller needs the name as the return value, so this uses AskNow(), which gives its answer
// directly, instead of Ask() with a callback. Cancelling the file dialog is the only way out
// without a name.
std::optional<std::string> FileActions::AskUnitFileName() {
    // Declining to replace a file asks for another name: the upload is not lost.
    for (;;) {
        const QString chosen = chooser_->SaveFileName(&editor_.Root(), FileKind::Unit);
        if (chosen.isEmpty()) return std::nullopt;
        const std::string path = PresetFileName(chosen.toStdString(), ".unt");
        if (!QFileInfo::exists(QString::fromStdString(path)) ||
            confirm_.AskNow("SID_CONFIRM_OVERWRITE", QString::fromStdString(path)))
            return path;
    }
}

// The link is checked before the file dialog opens, so nobody picks a file for nothing. The
// callback fetches the link from the session again and holds the unit by value, as the answer may
// come later.
void FileActions::DownloadClick() {
    LinkManager& link = editor_.Session().Link();
    if (!link.IsConnected()) {
        editor_.Information().ShowInformation("SID_INFO_CON_FIRST", nullptr);
        return;
    }
    const QString path = chooser_->OpenFileName(&editor_.Root(), FileKind::Unit);
    if (path.isEmpty()) return;
    auto unit = ReadUnitFile(path.toStdString());
    if (!unit) {
        editor_.Information().ShowInformation("SID_INFO_ERROR_DOWNLAOD", nullptr);
        return;
    }
    confirm_.Ask(
        "SID_CONFIRM_DOWNLOAD",
        [this, unit = std::move(unit.value())] { editor_.Session().Link().StartDownload(unit); },
        path);
}

} // namespace kv90
