// How every packet list shows its packets, chosen in the main window's View menu and
// kept in the settings store: the format of the Time column, and whether a live list
// keeps its newest packet in view.
#pragma once

#include <QObject>

enum class TimeFormat { Absolute = 0, SinceFirstPacket = 1, SincePreviousPacket = 2 };

class PacketListPreferences : public QObject {
  Q_OBJECT

 public:
  // The program's one instance, read from the settings store on first use.
  static PacketListPreferences& Instance();

  TimeFormat Format() const { return format_; }
  bool AutoScroll() const { return autoScroll_; }
  // Both store the choice at once and tell every list.
  void SetFormat(TimeFormat format);
  void SetAutoScroll(bool on);

 signals:
  void formatChanged(TimeFormat format);
  void autoScrollChanged(bool on);

 private:
  PacketListPreferences();

  TimeFormat format_ = TimeFormat::Absolute;
  bool autoScroll_ = false;
};
