// The box's presets from the window: the Store and Recall buttons of the bottom strip with
// their lists and the name dialog, and File > Factory Default with its confirmation.
#pragma once

#include <QObject>

namespace kv90 {

class ConfirmDialog;
class EditTracker;
class EditorContext;
class PresetListDialog;
class PresetNameDialog;

class PresetActions : public QObject {
    Q_OBJECT
  public:
    // `confirm` asks before a recall replaces edits not yet kept.
    PresetActions(EditorContext& editor, EditTracker& edits, ConfirmDialog& confirm);

    PresetListDialog& StoreList() const { return *store_; }
    PresetListDialog& RecallList() const { return *recall_; }
    PresetNameDialog& NameDialog() const { return *name_; }

  private:
    void ShowList(PresetListDialog* list);
    void RowChosen(PresetListDialog* list, int row);
    void NameConfirmed(int index, bool storeMode, const QString& name);
    void FactoryDefaultClick();

    EditorContext& editor_;
    EditTracker& edits_;
    ConfirmDialog& confirm_;
    PresetListDialog* store_;
    PresetListDialog* recall_;
    PresetNameDialog* name_;
    ConfirmDialog* factory_;
};

} // namespace kv90
