/*
 * Fills a QTreeWidget from a tree of field nodes linked by FirstChild and Next. Each item stores
 * its node's address under kNodeRole, and itemOfNode maps each node to its item, so DecodeTreeNode
 * goes from item to node and the map goes from node to item. Top-level nodes get an Ethernet or
 * protocol image. Their direct children show "protocol: text" with an image chosen by the
 * top-level index, and deeper levels show the field text only, added without recursion. The byte
 * helpers turn a field into a hex editor selection and a byte position into its protocol's colour.
 */
#include "widgets/decode_tree_view.h"

#include <QTreeWidget>
#include <vector>

#include "engine/dissection/analysis_pass.h"
#include "widgets/analysis_images.h"
#include "widgets/display_conversions.h"
#include "widgets/field_node_text.h"
#include "widgets/field_ranges.h"
#include "widgets/hex_editor.h"

namespace {

constexpr int kNodeRole = Qt::UserRole;

QColor ProtocolColour(const ZV_PACKET_FIELD_NODE& node) {
  // Starts at 0, which ColorFromColorref turns into black.
  DWORD colour = 0;
  PsGetProtocolColor(node.Protocol, &colour);
  return ColorFromColorref(colour);
}

QTreeWidgetItem* MakeItem(const ZV_PACKET_FIELD_NODE& node, const QString& text) {
  auto* item = new QTreeWidgetItem;
  // Texts and tooltips are cut to kTreeTextLimit (255) characters.
  item->setText(0, text.left(kTreeTextLimit));
  // Stores the node's address as an integer; the item is valid only while the tree lives.
  item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
  if (node.Reference != nullptr) item->setToolTip(0, QString::fromUtf8(node.Reference).left(kTreeTextLimit));
  item->setForeground(0, ProtocolColour(node));
  return item;
}

// The levels below the fields of a protocol, without recursion: a decoder may nest its
// fields deeply.
void AddDeeperLevels(std::vector<std::pair<const ZV_PACKET_FIELD_NODE*, QTreeWidgetItem*>>& pending,
                     FieldItemMap& itemOfNode) {
  // Works as a stack: the last pending node is expanded first, but each parent still gets its
  // children in Next order.
  while (!pending.empty()) {
    auto [parent, parentItem] = pending.back();
    pending.pop_back();
    for (const ZV_PACKET_FIELD_NODE* node = parent->FirstChild; node != nullptr; node = node->Next) {
      QTreeWidgetItem* item = MakeItem(*node, NodeFieldText(*node));
      parentItem->addChild(item);
      itemOfNode.insert(node, item);
      pending.emplace_back(node, item);
    }
  }
}

}  // namespace

void FillDecodeTree(QTreeWidget* view, const ZV_PACKET_FIELD_NODE* tree, FieldItemMap& itemOfNode) {
  int topIndex = 0;
  for (const ZV_PACKET_FIELD_NODE* top = tree; top != nullptr; top = top->Next, ++topIndex) {
    QTreeWidgetItem* topItem = MakeItem(*top, NodeFieldText(*top));
    topItem->setIcon(0, AnalysisImage(NodeProtocolName(*top) == "ETHERNET" ? kEthernetNodeImage : kProtocolNodeImage));
    view->addTopLevelItem(topItem);
    itemOfNode.insert(top, topItem);
    // A fresh stack for each top-level node, seeded with its direct children.
    std::vector<std::pair<const ZV_PACKET_FIELD_NODE*, QTreeWidgetItem*>> pending;
    for (const ZV_PACKET_FIELD_NODE* child = top->FirstChild; child != nullptr; child = child->Next) {
      QTreeWidgetItem* item = MakeItem(*child, NodeProtocolName(*child) + ": " + NodeFieldText(*child));
      // Top-level node n gives its fields image kFirstFieldImage + n % kFieldImageCount.
      item->setIcon(0, AnalysisImage(kFirstFieldImage + topIndex % kFieldImageCount));
      topItem->addChild(item);
      itemOfNode.insert(child, item);
      pending.emplace_back(child, item);
    }
    AddDeeperLevels(pending, itemOfNode);
  }
}

const ZV_PACKET_FIELD_NODE* DecodeTreeNode(const QTreeWidgetItem* item) {
  return item == nullptr ? nullptr
                         : reinterpret_cast<const ZV_PACKET_FIELD_NODE*>(item->data(0, kNodeRole).value<quintptr>());
}

void SelectDecodeTreeItem(QTreeWidget* view, QTreeWidgetItem* item) {
  // Expands every ancestor so that the current item can be seen.
  for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
    parent->setExpanded(true);
  }
  view->setCurrentItem(item);
}

void SelectFieldBytesIn(THexEditor* editor, const ZV_PACKET_FIELD_NODE* field) {
  if (field == nullptr) return;
  ByteRange bytes = FieldSelectionBytes(*field, static_cast<size_t>(editor->size()));
  // No bytes to select clears any earlier selection.
  if (bytes.count == 0) {
    editor->clearSelection();
    return;
  }
  // The editor takes an inclusive last index: first 14 and count 20 select 14 to 33.
  editor->select(static_cast<qsizetype>(bytes.first), static_cast<qsizetype>(bytes.first + bytes.count - 1));
}

QColor FieldByteColour(const ZV_PACKET_FIELD_NODE* tree, qsizetype position, qsizetype frameLength) {
  // A null tree or a negative position or length gives an invalid colour.
  if (tree == nullptr || position < 0 || frameLength < 0) return {};
  const ZV_PACKET_FIELD_NODE* field =
      ColouringFieldAt(tree, static_cast<size_t>(position), static_cast<size_t>(frameLength));
  return field == nullptr ? QColor() : ProtocolColour(*field);
}
