// The decode tree's "Apply as Filter" and "Prepare as Filter": the selected field's test
// joined to the filter in the bar, applied or only put into the bar; disabled for a field
// without a key.
#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

#include "analysis/packet_list_model.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"

namespace zv::test {
namespace {

class FieldFilterMenuTest : public AnalysisWindowTest {
 protected:
  void SetUp() override {
    window_ = OpenWindow();
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 20; ++i) frames.push_back(ProbeFrame(i % 5 == 2 ? kPayloadType : kPlainType, 60, uint8_t(i % 4)));
    Deliver(window_, frames);
    grid_ = Find<QTableView>(window_, "DataStringGrid");
    tree_ = Find<QTreeWidget>(window_, "DataTreeView");
    combo_ = Find<QComboBox>(window_, "DisplayFilterCombo");
    menu_ = Find<QMenu>(window_, "DecodePopupMenu");
  }
  // Selects the row and the header's child `child` (-1: the header itself) in the tree.
  void SelectField(int row, int child) {
    grid_->selectRow(row);
    QTreeWidgetItem* header = tree_->topLevelItem(0);
    tree_->setCurrentItem(child < 0 ? header : header->child(child));
    QMetaObject::invokeMethod(menu_, "aboutToShow");
  }
  QStringList Ids() {
    QStringList ids;
    for (int row = 0; row < grid_->model()->rowCount(); ++row) ids << Cell(window_, row, PacketListModel::IdColumn);
    return ids;
  }
  void Choose(const char* item) {
    ASSERT_TRUE(Find<QAction>(menu_, item)->isEnabled()) << item;
    Find<QAction>(menu_, item)->trigger();
    ProcessEvents();
  }

  TZVDataAnalystForm* window_ = nullptr;
  QTableView* grid_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QComboBox* combo_ = nullptr;
  QMenu* menu_ = nullptr;
};

TEST_F(FieldFilterMenuTest, ApplyAsFilterJoinsTheSelectedFieldToTheBarsFilterAndApplies) {
  SelectField(2, 2);  // packet 3, Type
  Choose("ApplySelected1");
  EXPECT_EQ(combo_->currentText(), "probe.type == 48879");
  EXPECT_EQ(Ids(), QStringList({"3", "8", "13", "18"}));

  SelectField(0, 1);  // packet 3, Source 02:00:00:00:01:02
  Choose("ApplyAndNotSelected1");
  EXPECT_EQ(combo_->currentText(), "(probe.type == 48879) && !(probe.src == 02:00:00:00:01:02)");
  EXPECT_EQ(Ids(), QStringList({"8", "13", "18"}));

  SelectField(0, 0);  // packet 8, Destination 02:00:00:00:00:03
  Choose("ApplyOrSelected1");
  EXPECT_EQ(Ids(), QStringList({"4", "8", "12", "13", "16", "18", "20"}));

  SelectField(0, -1);  // the protocol itself
  Choose("ApplyNotSelected1");
  EXPECT_EQ(combo_->currentText(), "!(probe)");
  EXPECT_EQ(grid_->model()->rowCount(), 1);
}

TEST_F(FieldFilterMenuTest, PrepareAsFilterPutsTheTextIntoTheBarWithoutApplyingIt) {
  combo_->setEditText("frame.number > 10");
  SelectField(1, 1);  // packet 2, Source 02:00:00:00:01:01
  Choose("PrepareOrSelected1");
  EXPECT_EQ(combo_->currentText(), "(frame.number > 10) || (probe.src == 02:00:00:00:01:01)");
  EXPECT_EQ(grid_->model()->rowCount(), 20) << "not applied";
  SelectField(1, 2);
  Choose("PrepareSelected1");
  EXPECT_EQ(combo_->currentText(), "probe.type == 2048");
}

TEST_F(FieldFilterMenuTest, AFieldWithoutAKeyCannotBeMadeAFilter) {
  SelectField(0, 2);
  tree_->setCurrentItem(tree_->topLevelItem(0)->child(2)->child(0));  // "Type High": no key
  QMetaObject::invokeMethod(menu_, "aboutToShow");
  EXPECT_FALSE(Find<QMenu>(menu_, "ApplyAsFilter1")->isEnabled());
  EXPECT_FALSE(Find<QMenu>(menu_, "PrepareAsFilter1")->isEnabled());
}

}  // namespace
}  // namespace zv::test
