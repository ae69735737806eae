// A decoded field tree shown in a tree widget and linked to a hex editor holding the
// frame, as the analysis window and the frame editor show it: node texts, images and
// protocol colours; a field's bytes selected; bytes coloured by their protocol.
#pragma once

#include <QColor>
#include <QHash>

#include "sdk/zvsdk.h"

class QTreeWidget;
class QTreeWidgetItem;
class THexEditor;

using FieldItemMap = QHash<const ZV_PACKET_FIELD_NODE*, QTreeWidgetItem*>;

// Adds an item for every node of the tree (borrowed: it must outlive the items) and
// records which item shows which node.
void FillDecodeTree(QTreeWidget* view, const ZV_PACKET_FIELD_NODE* tree, FieldItemMap& itemOfNode);
// The field node an item shows; null for none.
const ZV_PACKET_FIELD_NODE* DecodeTreeNode(const QTreeWidgetItem* item);
// Makes the item current, its parents expanded.
void SelectDecodeTreeItem(QTreeWidget* view, QTreeWidgetItem* item);

// Selects the bytes of the field in the editor (nothing when the field starts past them).
void SelectFieldBytesIn(THexEditor* editor, const ZV_PACKET_FIELD_NODE* field);
// The colour of the protocol of the last top-level node whose whole bytes hold the
// position; an invalid colour when none does.
QColor FieldByteColour(const ZV_PACKET_FIELD_NODE* tree, qsizetype position, qsizetype frameLength);
