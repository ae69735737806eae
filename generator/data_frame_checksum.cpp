// The frame editor's checksum helper: the Internet checksum of the selected bytes, shown
// beside the button; the frame itself is not changed.
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "engine/capture/internet_checksum.h"
#include "engine/core/status.h"
#include "generator/data_frame_form.h"
#include "widgets/hex_editor.h"

namespace {

constexpr qsizetype kShortestChecksumRange = 20;  // an IPv4 header without options

}  // namespace

void TDataFrameForm::CRCBitBtnClick() { CRCPopupMenu->popup(CRCBitBtn->mapToGlobal(CRCBitBtn->rect().bottomLeft())); }

void TDataFrameForm::IPChecksum1Click() {
  const qsizetype start = DataHexEditor->selectionStart();
  const qsizetype end = DataHexEditor->selectionEnd();
  if (start == end || start < 0 || end >= DataHexEditor->size()) {
    ShowMessage(MessageKind::Error, "ERROR", "Select an area before compute CRC.");
    return;
  }
  const qsizetype length = end - start + 1;
  if (length < kShortestChecksumRange) {
    ShowMessage(MessageKind::Error, "ERROR", "Length of selected area must be large than 20(IP Header length).");
    return;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(DataHexEditor->data().constData());
  CrcLabel->setText(QString::asprintf("CRC: 0x%04x", InternetChecksum(bytes + start, static_cast<size_t>(length))));
}
