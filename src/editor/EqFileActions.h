// File > Import EQ... and Export EQ...: a filter list from a measurement program or a system
// equaliser into the channel of the page shown, after a preview of what snapping to the box's
// grid costs; and the channel's bands as such a list. A list that cannot be used is refused
// with the reader's message and nothing changes; an export replaces a file whole or not at all.
#pragma once

#include <QObject>

namespace kv90 {

class ConfirmDialog;
class EqImportDialog;
class FileActions;
class EditorContext;

class EqFileActions : public QObject {
    Q_OBJECT
  public:
    EqFileActions(EditorContext& editor, FileActions& files, ConfirmDialog& confirm);

    void ImportClick();
    void ExportClick();
    // The channel the shown page edits (the effect page: its band list shown), or -1 where
    // there is no band table or it takes no edits.
    int Channel() const;
    EqImportDialog& Preview() const { return *preview_; }

  private:
    void Export(int channel, const std::string& path);
    QString ChannelCaption(int channel) const;

    EditorContext& editor_;
    FileActions& files_;
    ConfirmDialog& confirm_;
    EqImportDialog* preview_;
};

} // namespace kv90
