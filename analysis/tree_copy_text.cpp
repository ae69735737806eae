/*
 * Turns tree items into indented clipboard text, depth first, using an explicit stack of items and
 * their depths. Example: node A with children B (which has child C) and D gives "A", "   B", "
 * C", "   D".
 */
#include "analysis/tree_copy_text.h"

#include <QTreeWidget>
#include <vector>

namespace {

constexpr int kIndentPerLevel = 3;

void AppendDescendants(QString& text, const QTreeWidgetItem& start) {
  std::vector<std::pair<const QTreeWidgetItem*, int>> pending;
  // Children are pushed in reverse so that the first child is popped first, which keeps the tree's
  // order.
  for (int i = start.childCount() - 1; i >= 0; --i) pending.emplace_back(start.child(i), 1);
  while (!pending.empty()) {
    auto [item, depth] = pending.back();
    pending.pop_back();
    text += QString(depth * kIndentPerLevel, ' ') + item->text(0) + "\r\n";
    for (int i = item->childCount() - 1; i >= 0; --i) pending.emplace_back(item->child(i), depth + 1);
  }
}

}  // namespace

QString NodeText(const QTreeWidgetItem& item) { return item.text(0) + "\r\n"; }

QString NodeWithDescendantsText(const QTreeWidgetItem& item) {
  QString text = NodeText(item);
  AppendDescendants(text, item);
  return text;
}

QString WholeTreeText(const QTreeWidget& tree) {
  QString text;
  // The extra "\r\n" leaves an empty line between top-level blocks.
  for (int i = 0; i < tree.topLevelItemCount(); ++i) text += NodeWithDescendantsText(*tree.topLevelItem(i)) + "\r\n";
  return text;
}
