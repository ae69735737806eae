// The decode tree as clipboard text: a node's text and "\r\n", then its descendants depth
// first, each indented by three spaces per level below the starting node.
#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

QString NodeText(const QTreeWidgetItem& item);
QString NodeWithDescendantsText(const QTreeWidgetItem& item);
// Every top-level node with its descendants, each block followed by an empty line.
QString WholeTreeText(const QTreeWidget& tree);
