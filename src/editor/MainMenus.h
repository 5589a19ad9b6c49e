// The main menu from a table: each item's name (as the window's code and tests know it), its
// caption key, whether it starts hidden or checked, and the action it runs.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace kv90 {

class Texts;

struct MenuItemRow {
    std::string menu; // objectName of the menu it belongs to ("File", "Link", ...)
    std::string name; // objectName of the item; "-" followed by a name is a separator
    std::string key;  // caption key; empty for items without a caption
    bool hidden = false;
    bool checkable = false;
    bool checked = false;
    int tag = -1;
};

struct MenuTitleRow {
    std::string name; // objectName of the menu
    std::string key;
};

// The window's menus in order, and every item.
const std::vector<MenuTitleRow>& MainMenuTitles();
const std::vector<MenuItemRow>& MainMenuItems();

class MainMenus {
  public:
    // Builds the menus into `bar`; captions follow `texts`.
    MainMenus(QMenuBar* bar, Texts& texts);

    QAction* Item(const std::string& name) const;
    QMenu* Menu(const std::string& name) const;
    // Runs `handler` with the item's tag when it is chosen.
    void OnChosen(const std::string& name, std::function<void(int tag)> handler);
    // Ticks `name` and unticks the other checkable items of its menu.
    void CheckOnly(const std::string& name);

  private:
    std::map<std::string, QAction*> items_;
    std::map<std::string, QMenu*> menus_;
};

} // namespace kv90
