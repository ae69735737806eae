// The main window's View menu: how the packet lists show their packets (the Time
// column's format, and whether a live list keeps its newest packet in view).
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "analysis/packet_list/packet_list_preferences.h"
#include "app/zelvoran_main_form.h"

namespace {

struct TimeFormatItem {
  const char* name;
  const char* caption;
  TimeFormat format;
};

constexpr TimeFormatItem kTimeFormatItems[] = {
    {"AbsoluteTimeItem", "Date and Time of Day", TimeFormat::Absolute},
    {"SinceFirstPacketItem", "Seconds Since First Packet", TimeFormat::SinceFirstPacket},
    {"SincePreviousPacketItem", "Seconds Since Previous Packet", TimeFormat::SincePreviousPacket},
};

}  // namespace

void TZelvoranMainForm::CreateViewMenu(QAction* before) {
  PacketListPreferences& preferences = PacketListPreferences::Instance();
  auto* view = new QMenu("&View", this);
  view->setObjectName("ViewMenu");
  menuBar()->insertMenu(before, view);

  QAction* autoScroll = view->addAction("Auto Scroll");
  autoScroll->setObjectName("AutoScrollItem");
  autoScroll->setCheckable(true);
  autoScroll->setChecked(preferences.AutoScroll());
  connect(autoScroll, &QAction::toggled, &preferences, &PacketListPreferences::SetAutoScroll);
  connect(&preferences, &PacketListPreferences::autoScrollChanged, autoScroll, &QAction::setChecked);

  QMenu* timeFormat = view->addMenu("Time Format");
  timeFormat->setObjectName("TimeFormatMenu");
  auto* group = new QActionGroup(timeFormat);
  for (const TimeFormatItem& entry : kTimeFormatItems) {
    QAction* item = timeFormat->addAction(entry.caption);
    item->setObjectName(entry.name);
    item->setCheckable(true);
    item->setChecked(preferences.Format() == entry.format);
    group->addAction(item);
    const TimeFormat format = entry.format;
    connect(item, &QAction::triggered, &preferences, [format] { PacketListPreferences::Instance().SetFormat(format); });
  }
}
