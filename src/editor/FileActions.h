// The File menu's preset and unit files: Open and Save of a preset file, Upload of the whole
// box into a unit file and Download of one into the box. A file that cannot be used is
// refused with its message before anything changes; a file or the box is overwritten only
// after the user said so.
#pragma once

#include "link/LinkViews.h"

#include <QObject>
#include <memory>

namespace kv90 {

class ConfirmDialog;
class EditTracker;
class FileChooser;
class EditorContext;

class FileActions : public QObject, public UnitFileChooser {
    Q_OBJECT
  public:
    FileActions(EditorContext& editor, EditTracker& edits, ConfirmDialog& confirm);
    ~FileActions() override;

    // Where file names come from (the file dialogs unless replaced).
    void SetChooser(std::unique_ptr<FileChooser> chooser);
    FileChooser& Chooser() const { return *chooser_; }

    void OpenClick();
    void SaveClick();
    void UploadClick();
    void DownloadClick();

    // --- UnitFileChooser: the end of an upload ---
    std::optional<std::string> AskUnitFileName() override;

  private:
    void WritePresetFile(const std::string& path);

    EditorContext& editor_;
    EditTracker& edits_;
    ConfirmDialog& confirm_;
    std::unique_ptr<FileChooser> chooser_;
};

} // namespace kv90
