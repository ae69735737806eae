// The statistics pages of the analysis window: what a capture file and a live capture
// fill in, which stations start in the chart and which add up in "Other", the unit,
// direction, alias and kind buttons, sorting by a header click, and counting while paused.
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "analysis/packet_list_model.h"
#include "engine/addressbook/address_book.h"
#include "engine/files/capture_data_file.h"
#include "engine/packets/packet_list.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "tests/support/test_files.h"
#include "widgets/charts/rate_graph.h"
#include "widgets/charts/zv_chart.h"

namespace zv::test {
namespace {

// A and B differ only in their last byte; kBroadcast is all 0xFF.
const HardwareAddress kStationA = {2, 0, 0, 0, 0, 0xA};
const HardwareAddress kStationB = {2, 0, 0, 0, 0, 0xB};
const HardwareAddress kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr unsigned kNoIpType = 0x0806;  // the probe reports no IPv4 addresses

// Starts from a probe frame of the given type and length, then overwrites the destination at bytes
// 0-5 and the source at bytes 6-11.
std::vector<uint8_t> FrameBetween(const HardwareAddress& source, const HardwareAddress& destination, size_t length,
                                  unsigned type = kNoIpType) {
  std::vector<uint8_t> frame = ProbeFrame(type, length);
  std::copy(destination.begin(), destination.end(), frame.begin());
  std::copy(source.begin(), source.end(), frame.begin() + 6);
  return frame;
}

// A frame from A to B carrying IPv4 addresses "a.b.c.d" given as four octets.
std::vector<uint8_t> IpFrame(std::array<uint8_t, 4> source, std::array<uint8_t, 4> destination, size_t length) {
  // The decoder reports IPv4 addresses only for its IPv4 type and frames of at least 22 bytes, so
  // shorter frames give no IP rows.
  std::vector<uint8_t> frame = FrameBetween(kStationA, kStationB, length, kPlainType);
  std::copy(source.begin(), source.end(), frame.begin() + 14);
  std::copy(destination.begin(), destination.end(), frame.begin() + 18);
  return frame;
}

class StatisticsPagesTest : public AnalysisWindowTest {
 protected:
  QTreeWidget* List(TZVDataAnalystForm* window, const char* name) { return Find<QTreeWidget>(window, name); }
  TZVChart* Chart(TZVDataAnalystForm* window, const char* name) { return Find<TZVChart>(window, name); }

  // Column texts of every row, in the order shown.
  static QStringList Column(QTreeWidget* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row) texts << list->topLevelItem(row)->text(column);
    return texts;
  }
  // Returns the first row whose first column matches; when none does it records a test failure and
  // returns nullptr.
  static QTreeWidgetItem* Row(QTreeWidget* list, const QString& caption) {
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      if (list->topLevelItem(row)->text(0) == caption) return list->topLevelItem(row);
    }
    ADD_FAILURE() << "no row " << caption.toStdString();
    return nullptr;
  }
  // Label -> value of every chart point.
  static std::map<QString, double> Points(TZVChart* chart) {
    std::map<QString, double> points;
    for (int index = 0; index < chart->PointCount(); ++index) {
      points[chart->PointLabel(index)] = chart->PointValue(index);
    }
    return points;
  }
  // Shows the button's page, as a user would, and clicks it.
  void Click(TZVDataAnalystForm* window, const char* name) {
    auto* button = Find<QAbstractButton>(window, name);
    auto* stack = Find<QStackedWidget>(window, "PageControl");
    QWidget* page = button;
    while (page->parentWidget() != stack) page = page->parentWidget();
    ShowPage(window, stack->indexOf(page));
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void ShowPage(TZVDataAnalystForm* window, int tab) {
    Find<QTabBar>(window, "TabSet1")->setCurrentIndex(tab);
    ProcessEvents();
  }
  // Clicks 5 pixels down at the horizontal middle of the column's header section.
  void ClickHeader(QTreeWidget* list, int column) {
    QHeaderView* header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 5));
  }
};

// Frames: 60 bytes A to B of payload type, 100 bytes A to B with IPv4 addresses, 70 bytes B to A.
// ETHERNET sees 3 frames and 60 + 100 + 70 = 230 bytes, PAYLOAD 1 frame and 60 bytes. A's link
// payloads are 46 + 86 = 132 and B's is 56. The general and size pages stay at zero and the rate
// graph has no history.
TEST_F(StatisticsPagesTest, ACaptureFileFillsTheStationAndProtocolPagesButNotGeneralOrSize) {
  PacketList packets = {MakePacket(FrameBetween(kStationA, kStationB, 60, kPayloadType)),
                        MakePacket(IpFrame({10, 0, 0, 1}, {9, 0, 0, 1}, 100)),
                        MakePacket(FrameBetween(kStationB, kStationA, 70))};
  const std::string path = ScratchPath("three.zvd");
  ASSERT_EQ(SaveCaptureData(path, packets), PS_SUCCESS);
  // Packets are released once saved; the window reads its own copy from the file.
  ReleasePacketList(packets);
  TZVDataAnalystForm* window = OpenWindow();
  window->OpenDataFile(path);
  RunIntake(window);

  QTreeWidget* general = List(window, "GenListView");
  EXPECT_EQ(Column(general, 0), QStringList({"Packets", "Bytes"}));
  for (int column = 1; column <= 4; ++column) EXPECT_EQ(Column(general, column), QStringList({"0", "0"}));
  for (const auto& [label, value] : Points(Chart(window, "GenChart"))) EXPECT_EQ(value, 0) << label.toStdString();
  EXPECT_EQ(Chart(window, "GenChart")->PointCount(), 3);
  EXPECT_EQ(Find<QGroupBox>(window, "PacketRateBox")->title(), "Packets per sec. Gradient: 10,000");
  EXPECT_TRUE(Find<TRateGraph>(window, "ByteRateGraph")->History().empty());
  QTreeWidget* size = List(window, "SizeListView");
  EXPECT_EQ(Column(size, 0), QStringList({"< 64", "64 - 127", "128 - 255", "256 - 511", "512 - 1023", "> 1023"}));
  EXPECT_EQ(Column(size, 4), QStringList(6, "0"));
  EXPECT_EQ(Chart(window, "SizeChart")->PointCount(), 6);

  QTreeWidget* protocols = List(window, "ProtListView");
  EXPECT_EQ(Column(protocols, 0), QStringList({"ETHERNET", "PAYLOAD"}));
  EXPECT_EQ(Column(protocols, 1), QStringList({"3", "1"}));
  EXPECT_EQ(Column(protocols, 2), QStringList({"230", "60"}));
  QTreeWidget* mac = List(window, "MacListView");
  EXPECT_EQ(Column(mac, 0), QStringList({"02:00:00:00:00:0A", "02:00:00:00:00:0B"}));
  EXPECT_EQ(Column(mac, 1), QStringList({"2", "1"}));           // packets sent
  EXPECT_EQ(Column(mac, 3), QStringList({"132", "56"}));  // bytes sent: link payloads
  QTreeWidget* macTraffic = List(window, "MacTrafficListView");
  ASSERT_EQ(macTraffic->topLevelItemCount(), 1);
  EXPECT_EQ(Column(macTraffic, 1), QStringList({"2"}));  // A to B
  EXPECT_EQ(Column(macTraffic, 5), QStringList({"1"}));  // B to A
  EXPECT_EQ(Column(List(window, "IPListView"), 0), QStringList({"10.0.0.1", "9.0.0.1"}));
  EXPECT_EQ(Column(List(window, "IPTrafficListView"), 6), QStringList({"9.0.0.1"}));
}

// B is aliased "Bee". A sends two 60-byte frames to B and one 100-byte frame to broadcast. The
// aliased and broadcast rows start ticked and A does not. In bytes B received 2 × 46 = 92 and
// broadcast 86. Other then sums A's 92 + 86 = 178, or 3 packets. B and broadcast sent nothing, so
// Sent shows 0 for them.
TEST_F(StatisticsPagesTest, BroadcastAndAliasedStationsStartInTheChartAndTheRestAddUpInOther) {
  AppendAddressBookEntry(MakeNetworkAddress(1, 0, kStationB.data(), "Bee", ""));
  TZVDataAnalystForm* window = OpenWindow();
  Deliver(window, {FrameBetween(kStationA, kStationB, 60), FrameBetween(kStationA, kStationB, 60),
                   FrameBetween(kStationA, kBroadcast, 100)});
  QTreeWidget* mac = List(window, "MacListView");
  EXPECT_EQ(Column(mac, 0), QStringList({"02:00:00:00:00:0A", "(Bee)02:00:00:00:00:0B", "*BROADCAST"}));
  EXPECT_EQ(mac->topLevelItem(0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(mac->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_EQ(mac->topLevelItem(2)->checkState(0), Qt::Checked);
  TZVChart* chart = Chart(window, "MacChart");
  using Points = std::map<QString, double>;
  EXPECT_EQ(this->Points(chart), (Points{{"02:00:00:00:00:0B", 92}, {"FF:FF:FF:FF:FF:FF", 86}}));
  EXPECT_FALSE(Find<QPushButton>(window, "MacOtherBtn")->isChecked());

  Click(window, "MacOtherBtn");
  EXPECT_EQ(this->Points(chart)["Other"], 178);  // everything A sent
  Click(window, "MacPacketBtn");
  EXPECT_EQ(this->Points(chart), (Points{{"02:00:00:00:00:0B", 2}, {"FF:FF:FF:FF:FF:FF", 1}, {"Other", 3}}));
  Click(window, "MacSentBtn");
  EXPECT_EQ(this->Points(chart), (Points{{"02:00:00:00:00:0B", 0}, {"FF:FF:FF:FF:FF:FF", 0}, {"Other", 3}}));
  Click(window, "MacBothBtn");
  Click(window, "MacAliasBtn");
  EXPECT_EQ(this->Points(chart), (Points{{"Bee", 2}, {"*BROADCAST", 1}, {"Other", 3}}));

  // Unticking broadcast moves its packet into Other, giving 3 + 1 = 4. Ticking A leaves only
  // broadcast's 1 there.
  mac->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(this->Points(chart), (Points{{"Bee", 2}, {"Other", 4}}));
  mac->topLevelItem(0)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(this->Points(chart), (Points{{"02:00:00:00:00:0A", 3}, {"Bee", 2}, {"Other", 1}}));
  Click(window, "MacOtherBtn");
  EXPECT_EQ(this->Points(chart), (Points{{"02:00:00:00:00:0A", 3}, {"Bee", 2}}));
}

// After the second delivery broadcast has received (60 - 14) + (64 - 14) = 96 bytes. It stays the
// only point because neither A nor B is ticked, though A's row now shows 2 packets.
TEST_F(StatisticsPagesTest, OnlyChangedStationsAreRewrittenAndNewCountsReachTheirSlices) {
  TZVDataAnalystForm* window = OpenWindow();
  Deliver(window, {FrameBetween(kStationA, kBroadcast, 60)});
  TZVChart* chart = Chart(window, "MacChart");
  ASSERT_EQ(chart->PointCount(), 1);
  Deliver(window, {FrameBetween(kStationB, kBroadcast, 64), FrameBetween(kStationA, kStationB, 60)});
  EXPECT_EQ(chart->PointCount(), 1);
  EXPECT_EQ(chart->PointValue(0), 46 + 50);
  QTreeWidget* mac = List(window, "MacListView");
  EXPECT_EQ(Row(mac, "*BROADCAST")->text(4), "96");
  EXPECT_EQ(Row(mac, "02:00:00:00:00:0A")->text(1), "2");
}

TEST_F(StatisticsPagesTest, AHeaderClickSortsAscendingAndASecondClickReverses) {
  TZVDataAnalystForm* window = OpenWindow();
  Deliver(window, {IpFrame({10, 0, 0, 1}, {192, 168, 0, 1}, 100), IpFrame({9, 0, 0, 1}, {192, 168, 0, 1}, 300),
                   IpFrame({9, 0, 0, 1}, {192, 168, 0, 1}, 300)});
  ShowPage(window, 6);
  QTreeWidget* ip = List(window, "IPListView");
  ClickHeader(ip, 0);
  EXPECT_EQ(Column(ip, 0), QStringList({"9.0.0.1", "10.0.0.1", "192.168.0.1"}));
  ClickHeader(ip, 0);
  EXPECT_EQ(Column(ip, 0), QStringList({"192.168.0.1", "10.0.0.1", "9.0.0.1"}));
  ClickHeader(ip, 3);  // bytes sent, by value rather than by text
  EXPECT_EQ(Column(ip, 3), QStringList({"0", "78", "556"}));

  ShowPage(window, 5);
  QTreeWidget* traffic = List(window, "IPTrafficListView");
  ClickHeader(traffic, 0);
  // Two address pairs. Clicking the empty column must leave their order as it was, and a later
  // click on column 0 still reverses it.
  const QStringList sorted = Column(traffic, 0);
  EXPECT_EQ(sorted, QStringList({"9.0.0.1", "10.0.0.1"}));
  ClickHeader(traffic, 3);  // the empty middle column
  EXPECT_EQ(Column(traffic, 0), sorted);
  ClickHeader(traffic, 0);
  EXPECT_EQ(Column(traffic, 0), QStringList({"10.0.0.1", "9.0.0.1"}));
}

// The last byte is compared first: 0x0A < 0x0B puts 03:…:0A ahead, even though its first byte is
// larger.
TEST_F(StatisticsPagesTest, HardwareAddressesSortByTheirLastBytesFirst) {
  const HardwareAddress low = {3, 0, 0, 0, 0, 0x0A};
  TZVDataAnalystForm* window = OpenWindow();
  Deliver(window, {FrameBetween(kStationB, low, 60)});
  ShowPage(window, 4);
  QTreeWidget* mac = List(window, "MacListView");
  ClickHeader(mac, 0);
  EXPECT_EQ(Column(mac, 0), QStringList({"03:00:00:00:00:0A", "02:00:00:00:00:0B"}));
}

// Each row gives a chart, its starting kind, the button clicked and the kind that click must give;
// all share one window, so earlier clicks stay in force.
TEST_F(StatisticsPagesTest, KindButtonsSwitchTheirChart) {
  TZVDataAnalystForm* window = OpenWindow();
  struct Case {
    const char* chart;
    ChartKind initial;
    const char* button;
    ChartKind chosen;
  } cases[] = {
      {"MacChart", ChartKind::Pie, "MacDonutBtn", ChartKind::Donut},
      {"IPChart", ChartKind::Pie, "IPBarBtn", ChartKind::Bar},
      {"ProtChart", ChartKind::Bar, "ProtPieBtn", ChartKind::Pie},
      {"GenChart", ChartKind::Pie, "GenHBarBtn", ChartKind::HorizontalBar},
      {"SizeChart", ChartKind::Pie, "SizePyramidBtn", ChartKind::Pyramid},
  };
  for (const Case& c : cases) {
    TZVChart* chart = Chart(window, c.chart);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Kind(), c.initial) << c.chart;
    Click(window, c.button);
    EXPECT_EQ(chart->Kind(), c.chosen) << c.button;
  }
}

// Protocol bytes count whole frames: ETHERNET 100 + 60 + 60 = 220, PAYLOAD 100. Unticking a row
// drops its point from the chart.
TEST_F(StatisticsPagesTest, ProtocolRowsStartCheckedAndTheUnitButtonChangesTheirSlices) {
  TZVDataAnalystForm* window = OpenWindow();
  Deliver(window, {ProbeFrame(kPayloadType, 100), ProbeFrame(kPlainType, 60), ProbeFrame(kPlainType, 60)});
  TZVChart* chart = Chart(window, "ProtChart");
  using Points = std::map<QString, double>;
  EXPECT_EQ(this->Points(chart), (Points{{"ETHERNET", 220}, {"PAYLOAD", 100}}));
  Click(window, "ProtPacketBtn");
  EXPECT_EQ(this->Points(chart), (Points{{"ETHERNET", 3}, {"PAYLOAD", 1}}));
  Row(List(window, "ProtListView"), "ETHERNET")->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(this->Points(chart), (Points{{"PAYLOAD", 1}}));
}

// 63 bytes fall in "< 64", 64 in "64 - 127" and 1024 in "> 1023". Column 4 is the total. Incoming
// shows 0 in the first class.
TEST_F(StatisticsPagesTest, ALiveWindowCountsFrameSizesByClassAndDirection) {
  TZVDataAnalystForm* window = OpenWindow();
  ASSERT_TRUE(window->StartLiveCapture());
  Deliver(window, {ProbeFrame(kPlainType, 63), ProbeFrame(kPlainType, 64), ProbeFrame(kPlainType, 1024)});
  QTreeWidget* size = List(window, "SizeListView");
  EXPECT_EQ(Column(size, 4), QStringList({"1", "1", "0", "0", "0", "1"}));
  EXPECT_EQ(Column(size, 3), QStringList({"1", "1", "0", "0", "0", "1"}));  // no open adapter: pass-through
  TZVChart* chart = Chart(window, "SizeChart");
  Click(window, "SizeInBtn");
  EXPECT_EQ(chart->PointValue(0), 0);
  Click(window, "SizeAllBtn");
  EXPECT_EQ(chart->PointValue(0), 1);

  using Points = std::map<QString, double>;
  // Unticked classes leave the chart. With Other on, they add up there: 63 and 1024 give 2, and
  // unticking 64 makes 3 and removes its own point.
  Row(size, "< 64")->setCheckState(0, Qt::Unchecked);
  Row(size, "> 1023")->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(this->Points(chart), (Points{{"64 - 127", 1}, {"128 - 255", 0}, {"256 - 511", 0}, {"512 - 1023", 0}}));
  Click(window, "SizeOtherBtn");
  EXPECT_EQ(this->Points(chart)["Other"], 2);
  Row(size, "64 - 127")->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(this->Points(chart)["Other"], 3);
  EXPECT_EQ(this->Points(chart).count("64 - 127"), 0u);
  Click(window, "SizeOtherBtn");
  EXPECT_EQ(this->Points(chart).count("Other"), 0u);
  window->StopLiveCapture();
}

// Counts reach the general page only on a timer tick; 63 + 64 + 1024 = 1151 bytes. The empty first
// second halves the averages, as integers: 1151 / 2 = 575 and 3 / 2 = 1.
TEST_F(StatisticsPagesTest, ALiveWindowShowsDirectionsAndRatesOnceASecond) {
  TZVDataAnalystForm* window = OpenWindow();
  ASSERT_TRUE(window->StartLiveCapture());
  Deliver(window, {ProbeFrame(kPlainType, 63), ProbeFrame(kPlainType, 64), ProbeFrame(kPlainType, 1024)});
  QTreeWidget* general = List(window, "GenListView");
  EXPECT_EQ(general->topLevelItem(0)->text(3), "0");  // not before the second ends

  window->Timer1Timer();
  EXPECT_EQ(Column(general, 3), QStringList({"3", "1,151"}));
  EXPECT_EQ(Column(general, 4), QStringList({"3", "1,151"}));
  TZVChart* chart = Chart(window, "GenChart");
  EXPECT_EQ(chart->PointLabel(2), "Passthru");
  EXPECT_EQ(chart->PointValue(2), 1151);
  Click(window, "GenPacketBtn");
  EXPECT_EQ(chart->PointValue(2), 3);
  auto* packetRate = Find<QGroupBox>(window, "PacketRateBox");
  EXPECT_EQ(packetRate->title(), "Packets per sec. Gradient: 3");  // a new maximum: 3 * 100 / 80
  // Starting the capture ended an empty first second.
  EXPECT_EQ(packetRate->toolTip(), "Packets per sec. Max: 3 Average: 1");
  EXPECT_EQ(Find<QGroupBox>(window, "ByteRateBox")->toolTip(), "Bytes per sec. Max: 1,151 Average: 575");
  EXPECT_EQ(Find<TRateGraph>(window, "PacketRateGraph")->History().back(), 3u);
  window->StopLiveCapture();
}

// The dialog answer is queued before the click that opens it; the saved picture must be the chart
// widget's size.
TEST_F(StatisticsPagesTest, SaveChartButtonsWriteTheirPageChart) {
  TZVDataAnalystForm* window = OpenWindow();
  Deliver(window, {IpFrame({10, 0, 0, 1}, {9, 0, 0, 1}, 100)});
  for (const char* prefix : {"Mac", "IP", "Prot"}) {
    const std::string path = ScratchPath(std::string(prefix) + ".jpg");
    AnswerNextFileDialog("SaveChartDialog", QString::fromStdString(path), 0);
    Click(window, (std::string(prefix) + "SaveChartBtn").c_str());
    const QImage picture(QString::fromStdString(path));
    EXPECT_EQ(picture.size(), Chart(window, (std::string(prefix) + "Chart").c_str())->size()) << prefix;
  }
}

// While paused the packet list stays empty, yet the protocol count reaches 2 and the A–B pair gets
// its traffic row.
TEST_F(StatisticsPagesTest, APausedWindowStillCountsWhatItDoesNotList) {
  TZVDataAnalystForm* window = OpenWindow();
  window->PauseBtnClick();
  Deliver(window, {FrameBetween(kStationA, kStationB, 60), FrameBetween(kStationB, kStationA, 60)});
  EXPECT_TRUE(window->Packets().Packets().empty());
  EXPECT_EQ(Column(List(window, "ProtListView"), 1), QStringList({"2"}));
  EXPECT_EQ(List(window, "MacTrafficListView")->topLevelItemCount(), 1);
}

}  // namespace
}  // namespace zv::test
