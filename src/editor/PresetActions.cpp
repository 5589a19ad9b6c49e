/*
 * Leads a store or a recall from its button through a list and the name dialog, then through any
 * question that applies, to a command on the link. Rows count from 1 and the index passed on
 * counts from 0, but its meaning depends on the mode: index 0 is U01 when storing and F01 when
 * recalling. The name table includes F01 while presetSlotUsed covers user presets alone, so the
 * two are indexed one apart.
 */
#include "editor/PresetActions.h"

#include "editor/EditTracker.h"
#include "editor/EditorContext.h"
#include "editor/EditorSession.h"
#include "editor/MainMenus.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/InformationDialog.h"
#include "editor/dialogs/PresetListDialog.h"
#include "editor/dialogs/PresetNameDialog.h"

#include <QAction>
#include <QPushButton>

namespace kv90 {

PresetActions::PresetActions(EditorContext& editor, EditTracker& edits, ConfirmDialog& confirm)
    : QObject(&editor.Root()), editor_(editor), edits_(edits), confirm_(confirm) {
    Texts& texts = editor.GetTexts();
    store_ = new PresetListDialog(PresetListDialog::Mode::Store, texts, &editor_.Root());
    recall_ = new PresetListDialog(PresetListDialog::Mode::Recall, texts, &editor_.Root());
    name_ = new PresetNameDialog(texts, &editor_.Root());
    factory_ = new ConfirmDialog("fmFactory", texts, &editor_.Root());
    for (PresetListDialog* list : {store_, recall_}) {
        // Filled once here, because the signal connected below reports later changes only.
        list->SetNames(editor.PresetNames());
        connect(list, &PresetListDialog::RowChosen, this,
                [this, list](int row) { RowChosen(list, row); });
    }
    connect(&editor_.Signals(), &EditorSignals::PresetNamesChanged, this, [this] {
        store_->SetNames(editor_.PresetNames());
        recall_->SetNames(editor_.PresetNames());
    });
    connect(name_, &PresetNameDialog::Confirmed, this, &PresetActions::NameConfirmed);
    // A window without this button is accepted; the list then has no opener here.
    if (auto* b = editor.Root().findChild<QPushButton*>("bStore"))
        connect(b, &QPushButton::clicked, this, [this] { ShowList(store_); });
    if (auto* b = editor.Root().findChild<QPushButton*>("bRecall"))
        connect(b, &QPushButton::clicked, this, [this] { ShowList(recall_); });
    editor.Menus().OnChosen("FactoryDefault", [this](int) { FactoryDefaultClick(); });
}

void PresetActions::ShowList(PresetListDialog* list) {
    list->open();
}

void PresetActions::RowChosen(PresetListDialog* list, int row) {
    // Drops a choice made while the name dialog is already up, and rows outside the list.
    if (name_->isVisible() || row < 1 || row > list->RowCount()) return;
    const bool store = list->ListMode() == PresetListDialog::Mode::Store;
    // The recall list starts with F01; the store list with U01.
    const int number = store ? row : row - 1;
    const QString title =
        number == 0 ? QString("F01 : ") : QString("U%1 : ").arg(number, 2, 10, QChar('0'));
    // Row 3 gives index 2 in both modes, but is titled U03 in the store list and U02 in the recall
    // list.
    name_->Prepare(row - 1, store, title, list->NameAt(row));
    // Over the list, and modal to it.
    name_->setParent(list, name_->windowFlags());
    name_->open();
}

void PresetActions::NameConfirmed(int index, bool storeMode, const QString& name) {
    LinkManager& link = editor_.Session().Link();
    const LUnitControl& model = editor_.Session().Model();
    if (storeMode) {
        store_->accept();
        // Holds its own copies of index and text, since the answer to the question may come after
        // this method has returned. For index 4 the slot tested is 4, while the key and name shown
        // are number 5.
        auto store = [this, index, text = name.toLatin1().toStdString()] {
            editor_.Session().Link().StorePreset(index, text);
        };
        // A stored preset is replaced only after the user said so.
        if (link.IsConnected() && index >= 0 && index < 16 && model.presetSlotUsed[size_t(index)])
            confirm_.Ask("SID_CONFIRM_STORE_OVER", store,
                         QString::fromStdString(PresetKeyText(index + 1)) + "  " +
                             editor_.PresetNames()[size_t(index + 1)].trimmed());
        else
            store();
        return;
    }
    recall_->accept();
    // Unsaved edits are checked when this runs, so after a yes to the empty-preset question below.
    // There index 5 means U05, whose slot is 4; index 0, the factory preset, is never asked about
    // as empty.
    auto recall = [this, index] {
        if (editor_.Session().Link().IsConnected() && edits_.Unsaved())
            confirm_.Ask("SID_CONFIRM_DISCARD",
                         [this, index] { editor_.Session().Link().RecallPreset(index); });
        else
            editor_.Session().Link().RecallPreset(index);
    };
    // A user preset with nothing stored in it gives settings nobody chose: ask first.
    if (link.IsConnected() && index >= 1 && index <= 16 && !model.presetSlotUsed[size_t(index - 1)])
        confirm_.Ask("SID_CONFIRM_RECALL_EMPTY", recall,
                     QString::fromStdString(PresetKeyText(index)));
    else
        recall();
}

void PresetActions::FactoryDefaultClick() {
    // Stops before the question, as a reset needs a linked box.
    if (!editor_.Session().Link().IsConnected()) {
        editor_.Information().ShowInformation("SID_INFO_CON_FIRST", nullptr);
        return;
    }
    factory_->Ask("SID_FACTORY_DEFAULT", [this] { editor_.Session().Link().FactoryReset(); });
}

} // namespace kv90
