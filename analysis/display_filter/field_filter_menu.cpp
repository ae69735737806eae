/*
 * Adds a submenu named prefix + "AsFilter1" to the parent menu, with one action for each entry of
 * kJoinItems, in table order. Each action's object name is prefix + name + "1". Triggering an
 * action calls chosen with that action's join.
 */
#include "analysis/display_filter/field_filter_menu.h"

#include <QMenu>

namespace {

struct JoinItem {
  FilterJoin join;
  const char* name;
  const char* caption;
};

// The table's order is the menu's order. name goes into the object name and caption is the menu
// text.
constexpr JoinItem kJoinItems[] = {
    {FilterJoin::kReplace, "Selected", "Selected"},
    {FilterJoin::kNot, "NotSelected", "...not Selected"},
    {FilterJoin::kAnd, "AndSelected", "...and Selected"},
    {FilterJoin::kOr, "OrSelected", "...or Selected"},
    {FilterJoin::kAndNot, "AndNotSelected", "...and not Selected"},
    {FilterJoin::kOrNot, "OrNotSelected", "...or not Selected"},
};

}  // namespace

QMenu* AddFieldFilterMenu(QMenu* parent, const QString& caption, const QString& prefix,
                          std::function<void(FilterJoin)> chosen) {
  QMenu* menu = parent->addMenu(caption);
  menu->setObjectName(prefix + "AsFilter1");
  for (const JoinItem& item : kJoinItems) {
    QAction* action = menu->addAction(item.caption);
    action->setObjectName(prefix + item.name + "1");
    // The menu is the connection's context, so the callback stops with the menu. Each lambda holds
    // its own copy of chosen.
    QObject::connect(action, &QAction::triggered, menu, [chosen, join = item.join] { chosen(join); });
  }
  return menu;
}
