/*
 * Pairs every field of the layout record with a settings value name and default, reads the record
 * from the settings store with those defaults filling gaps and a few values brought into range,
 * and writes every field back. The same table drives reading and writing. WindowLayout hands out
 * one function-local record, zeroed on first use.
 */
#include "widgets/window_layout.h"

#include <iterator>

#include "engine/core/settings_keys.h"
#include "platform/settings_store.h"

namespace {

struct LayoutValue {
  const char* name;
  // A pointer to member, so one loop can read or write any field through layout.*value.field.
  DWORD ZV_WINDOW_LAYOUT::*field;
  DWORD defaultValue;
};

constexpr LayoutValue kLayoutValues[] = {
    {"IsAppMax", &ZV_WINDOW_LAYOUT::IsAppMax, 1},
    {"AppWnd_Left", &ZV_WINDOW_LAYOUT::AppWnd_Left, 0},
    {"AppWnd_Top", &ZV_WINDOW_LAYOUT::AppWnd_Top, 0},
    {"AppWnd_Width", &ZV_WINDOW_LAYOUT::AppWnd_Width, 0},
    {"AppWnd_Height", &ZV_WINDOW_LAYOUT::AppWnd_Height, 0},
    {"IsPktWndMax", &ZV_WINDOW_LAYOUT::IsPktWndMax, 1},
    {"PktWnd_Left", &ZV_WINDOW_LAYOUT::PktWnd_Left, 0},
    {"PktWnd_Top", &ZV_WINDOW_LAYOUT::PktWnd_Top, 0},
    {"PktWnd_Width", &ZV_WINDOW_LAYOUT::PktWnd_Width, 0},
    {"PktWnd_Height", &ZV_WINDOW_LAYOUT::PktWnd_Height, 0},
    {"PktViewMode", &ZV_WINDOW_LAYOUT::PktViewMode, 0},
    {"PktListWnd_Width", &ZV_WINDOW_LAYOUT::PktListWnd_Width, 0},
    {"PktListWnd_Height", &ZV_WINDOW_LAYOUT::PktListWnd_Height, 0},
    {"PktHexWnd_Width", &ZV_WINDOW_LAYOUT::PktHexWnd_Width, 0},
    {"PktHexWnd_Height", &ZV_WINDOW_LAYOUT::PktHexWnd_Height, 0},
    {"PktDecodeWnd_Width", &ZV_WINDOW_LAYOUT::PktDecodeWnd_Width, 0},
    {"PktDecodeWnd_Height", &ZV_WINDOW_LAYOUT::PktDecodeWnd_Height, 0},
    {"PktListWnd_Share", &ZV_WINDOW_LAYOUT::PktListWnd_Share, 0},
    {"PktHexWnd_Share", &ZV_WINDOW_LAYOUT::PktHexWnd_Share, 0},
    {"PktDecodeWnd_Share", &ZV_WINDOW_LAYOUT::PktDecodeWnd_Share, 0},
};
// Breaks the build when the record gains or loses a DWORD field without a matching row; it checks
// only the count, not which fields are listed.
static_assert(std::size(kLayoutValues) * sizeof(DWORD) == sizeof(ZV_WINDOW_LAYOUT));

constexpr DWORD kLastViewMode = 2;

}  // namespace

ZV_WINDOW_LAYOUT& WindowLayout() {
  static ZV_WINDOW_LAYOUT layout{};
  return layout;
}

void ReadWindowSettings(ZV_WINDOW_LAYOUT& layout) {
  // Defaults go in first, so a missing key or an unreadable value leaves them in place.
  for (const LayoutValue& value : kLayoutValues) layout.*value.field = value.defaultValue;
  if (!zv::settings::KeyExists(kZelvoranSettingsKey)) return;
  for (const LayoutValue& value : kLayoutValues) {
    if (auto stored = zv::settings::ReadDword(kZelvoranSettingsKey, value.name)) layout.*value.field = *stored;
  }
  // Any nonzero stored state, such as 5, reads as 1.
  layout.IsAppMax = layout.IsAppMax != 0 ? 1 : 0;
  layout.IsPktWndMax = layout.IsPktWndMax != 0 ? 1 : 0;
  // A stored mode of 7 becomes 0, top-down.
  if (layout.PktViewMode > kLastViewMode) layout.PktViewMode = 0;
  for (DWORD ZV_WINDOW_LAYOUT::*share : {&ZV_WINDOW_LAYOUT::PktListWnd_Share, &ZV_WINDOW_LAYOUT::PktHexWnd_Share,
                                          &ZV_WINDOW_LAYOUT::PktDecodeWnd_Share}) {
    if (layout.*share >= kWholeShare) layout.*share = 0;  // no pane takes all of its splitter
  }
}

void WriteWindowSettings(const ZV_WINDOW_LAYOUT& layout) {
  if (!zv::settings::CreateKey(kZelvoranSettingsKey)) return;
  for (const LayoutValue& value : kLayoutValues) {
    zv::settings::WriteDword(kZelvoranSettingsKey, value.name, layout.*value.field);
  }
}
