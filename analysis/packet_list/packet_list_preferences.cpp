/*
 * Holds the packet-list time format and auto-scroll choice in a single lazily created instance,
 * reads both from the settings store when it is created, and on each real change writes the store
 * and emits the matching signal.
 */
#include "analysis/packet_list/packet_list_preferences.h"

#include "engine/core/settings_keys.h"
#include "platform/settings_store.h"

namespace {

constexpr char kTimeFormatValue[] = "PktTimeFormat";
constexpr char kAutoScrollValue[] = "PktAutoScroll";

// Writes only when CreateKey succeeds; on failure the stored value is left as it was.
void Store(const char* name, uint32_t value) {
  if (zv::settings::CreateKey(kZelvoranSettingsKey)) zv::settings::WriteDword(kZelvoranSettingsKey, name, value);
}

}  // namespace

PacketListPreferences& PacketListPreferences::Instance() {
  static PacketListPreferences preferences;
  return preferences;
}

PacketListPreferences::PacketListPreferences() {
  const uint32_t format = zv::settings::ReadDword(kZelvoranSettingsKey, kTimeFormatValue).value_or(0);
  // A missing value reads as 0, which is Absolute; a stored number above SincePreviousPacket (2)
  // leaves the default in place.
  if (format <= static_cast<uint32_t>(TimeFormat::SincePreviousPacket)) format_ = static_cast<TimeFormat>(format);
  autoScroll_ = zv::settings::ReadDword(kZelvoranSettingsKey, kAutoScrollValue).value_or(0) != 0;
}

void PacketListPreferences::SetFormat(TimeFormat format) {
  // Setting the same value again neither writes the store nor emits.
  if (format == format_) return;
  format_ = format;
  Store(kTimeFormatValue, static_cast<uint32_t>(format));
  emit formatChanged(format);
}

void PacketListPreferences::SetAutoScroll(bool on) {
  if (on == autoScroll_) return;
  autoScroll_ = on;
  Store(kAutoScrollValue, on ? 1 : 0);
  emit autoScrollChanged(on);
}
