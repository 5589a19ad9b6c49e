// Where preset, unit and filter-list files are chosen. The editor asks the user with the file
// dialogs; tests put a chooser of their own in its place.
#pragma once

#include <QString>

class QWidget;

namespace kv90 {

enum class FileKind { Preset, Unit, EqText }; // .prs, .unt, a filter list (.txt)

class FileChooser {
  public:
    virtual ~FileChooser() = default;
    // The file to open; empty when the user cancelled.
    virtual QString OpenFileName(QWidget* parent, FileKind kind) = 0;
    // The name chosen to save under, before the editor's name rule; empty when cancelled.
    // The caller asks before replacing a file, since the name rule may change the name.
    virtual QString SaveFileName(QWidget* parent, FileKind kind) = 0;
};

// odOpenPreset, sdSavePreset, odOpenUnit, sdSaveUnit.
class DialogFileChooser : public FileChooser {
  public:
    QString OpenFileName(QWidget* parent, FileKind kind) override;
    QString SaveFileName(QWidget* parent, FileKind kind) override;
};

} // namespace kv90
