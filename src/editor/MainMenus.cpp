/*
 * Builds the menu bar from two constant tables and lets other code reach the entries by name. The
 * constructor makes the titles first, because each item row looks up its menu by title, and then
 * adds the items in table order. Actions and menus are kept in two maps, which Item() and Menu()
 * search. Handlers are attached afterwards with OnChosen(), and CheckOnly() keeps one check mark
 * per menu.
 */
#include "editor/MainMenus.h"

#include "editor/texts/Texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace kv90 {

// Built once, on the first call. The order of the rows is the order on the bar.
const std::vector<MenuTitleRow>& MainMenuTitles() {
    static const std::vector<MenuTitleRow> kTitles = {
        {"File", "SID_FILE"},         {"Edit", "SID_EDIT"},
        {"Link", "SID_CONNECT"},      {"NetworkSetup", "SID_SET_NETWORK"},
        {"Action", "SID_LOCK"},       {"WorkingStatus", "SID_WORK_STATUS"},
        {"Template", "SID_TEMPLATE"}, {"LanguageSel", "SID_LANGUAGE"},
        {"Help", "SID_HELP"},         {"About", "SID_ABOUT"},
    };
    return kTitles;
}

// Names must be unique across all menus, separators included, because they share one map and a
// later row would replace an earlier one. A leading dash marks a separator. An empty key means the
// entry has no translated text.
const std::vector<MenuItemRow>& MainMenuItems() {
    static const std::vector<MenuItemRow> kItems = {
        {"File", "Open", "SID_OPEN"},
        {"File", "Save", "SID_SAVE"},
        {"File", "-N1", ""},
        {"File", "ImportEq", "SID_IMPORT_EQ"},
        {"File", "ExportEq", "SID_EXPORT_EQ"},
        {"File", "-N7", ""},
        {"File", "Upload", "SID_UPLOAD"},
        {"File", "Download", "SID_DOWNLOAD"},
        {"File", "-N2", ""},
        {"File", "FactoryDefault", "SID_RETRUN_FACTORY", true},
        {"File", "-N3", ""},
        {"File", "Exit", "SID_EXIT"},
        {"Edit", "Undo", "SID_UNDO"},
        {"Edit", "Redo", "SID_REDO"},
        {"Link", "Connect", "SID_CONNECT"},
        {"Link", "ConnectHelp", "SID_CONNECT_HELP", true},
        {"NetworkSetup", "LinkIpAddrSetting", "SID_LINK_IP"},
        {"NetworkSetup", "UnitIpAddrChange", "SID_CHANGE_IP", true},
        {"Action", "LockSetup", "SID_LOCK_SETUP"},
        {"WorkingStatus", "Memorize", "SID_MEMORIZE", false, true, true, 0},
        {"WorkingStatus", "Forget", "SID_FORGET", false, true, false, 1},
        {"WorkingStatus", "U01", "SID_U01", false, true, false, 2},
        {"WorkingStatus", "-N5", ""},
        {"WorkingStatus", "WorkingStatusHelp", "SID_WORK_STATUS_HELP"},
        {"Template", "Effect1", "SID_MIC_EFF_EFFECT1", false, false, false, 0},
        {"Template", "Effect2", "SID_MIC_EFF_EFFECT2", false, false, false, 1},
        {"Template", "Effect3", "SID_MIC_EFF_EFFECT3", false, false, false, 2},
        {"Template", "Effect4", "SID_MIC_EFF_EFFECT4", false, false, false, 3},
        {"Template", "Effect5", "SID_MIC_EFF_EFFECT5", false, false, false, 4},
        {"Template", "Effect6", "SID_MIC_EFF_EFFECT6", false, false, false, 5},
        {"LanguageSel", "ChineseSimplified", "SID_CHINESE_SIMPLIFIED", false, true, true, 0},
        {"LanguageSel", "ChineseTraditional", "SID_CHINESE_TRODITIONAL", true, true, false, 1},
        {"LanguageSel", "English", "SID_ENGLISH", false, true, false, 2},
        {"Help", "InfraredCode", "SID_INFRARED_CODE"},
        {"Help", "Rs232Code", "SID_RS232_CODE"},
        {"Help", "-N9", ""},
        {"Help", "Block", "SID_BLOCK", true},
        {"Help", "-N4", "", true},
        {"Help", "MemoShow", "", true},
        {"Help", "Allpass1", "", true},
        {"Help", "-N6", "", true},
        {"Help", "HidData", "", true},
        {"Help", "Rvb", "", true},
        {"Help", "Tone", "", true},
        {"Help", "EchoEbEq1", "", true},
    };
    return kItems;
}

MainMenus::MainMenus(QMenuBar* bar, Texts& texts) {
    for (const MenuTitleRow& t : MainMenuTitles()) {
        if (t.name == "About") {
            // The About title is an item of the bar itself: it has no menu to open.
            auto* about = bar->addAction(QString());
            about->setObjectName("About");
            texts.Bind(about, t.key);
            // About is stored among the items, so OnChosen("About") works while Menu("About")
            // returns null.
            items_[t.name] = about;
            continue;
        }
        QMenu* menu = bar->addMenu(QString());
        menu->setObjectName(QString::fromStdString(t.name));
        // The menu and the action that opens it get different object names, "File" and "FileMenu",
        // so that a search by name can tell them apart.
        menu->menuAction()->setObjectName(QString::fromStdString(t.name + "Menu"));
        texts.Bind(menu, t.key);
        menus_[t.name] = menu;
    }
    for (const MenuItemRow& row : MainMenuItems()) {
        // at() throws for a row whose menu is not among the titles, or is About, which has no
        // menu.
        QMenu* menu = menus_.at(row.menu);
        QAction* action = nullptr;
        if (row.name[0] == '-') {
            action = menu->addSeparator();
            action->setObjectName(QString::fromStdString(row.name.substr(1)));
        } else {
            action = menu->addAction(QString());
            action->setObjectName(QString::fromStdString(row.name));
            // An entry without a text key shows its own name in every language.
            if (!row.key.empty())
                texts.Bind(action, row.key);
            else
                action->setText(QString::fromStdString(row.name));
            action->setCheckable(row.checkable);
            action->setChecked(row.checked);
            // The tag travels with the action; OnChosen() reads it back when the entry is chosen.
            action->setData(row.tag);
        }
        // Hidden entries are created and registered like the others, so they can still be found by
        // name.
        action->setVisible(!row.hidden);
        // A separator is filed without its dash: "-N1" is found as "N1".
        items_[row.name[0] == '-' ? row.name.substr(1) : row.name] = action;
    }
}

QAction* MainMenus::Item(const std::string& name) const {
    const auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

QMenu* MainMenus::Menu(const std::string& name) const {
    const auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

// An unknown name is ignored silently. Calling this twice for one entry adds a second handler and
// keeps the first. The action is also the connection's context, so the handler goes when the
// action does. An action without data, such as About, passes tag 0.
void MainMenus::OnChosen(const std::string& name, std::function<void(int tag)> handler) {
    QAction* action = Item(name);
    if (!action) return;
    QObject::connect(action, &QAction::triggered, action,
                     [action, handler = std::move(handler)] { handler(action->data().toInt()); });
}

// Actions made by a menu have that menu as parent, so comparing parents limits the change to one
// menu: choosing English clears the two Chinese entries and leaves Memorize alone. A click toggles
// a checkable entry, even to off, and this puts the mark back. setChecked() does not emit
// triggered, so no handler runs.
void MainMenus::CheckOnly(const std::string& name) {
    QAction* chosen = Item(name);
    if (!chosen) return;
    for (const MenuItemRow& row : MainMenuItems())
        if (row.checkable)
            if (QAction* a = Item(row.name); a && a->parent() == chosen->parent())
                a->setChecked(a == chosen);
}

} // namespace kv90
