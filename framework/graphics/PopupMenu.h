#pragma once
#include <memory>
#include <string>
#include <vector>

struct PopupMenu;

// Item flags, combinable.
enum PopupMenuItemFlags : int {
  MenuItemGrayed = 1,
  MenuItemDisabled = 2,
  MenuItemChecked = 4,
  MenuItemSeparator = 8,
};

struct PopupMenuItem {
  std::string text;
  std::unique_ptr<PopupMenu> submenu;
  int flags = 0;
};

// The menu record ShowPopupMenu takes; the backend sets `chosenItem` on the
// menu (or submenu) holding the item the user chose. Editor thread only.
struct PopupMenu {
  // 0: texts as they are; 1, 2, 3: each text preceded by its 1-based position
  // in 1, 2 or 3 digits.
  int prefixStyle = 0;
  int chosenItem = -1;
  std::vector<PopupMenuItem> items;
};
