// View > Auto Scroll in a live analysis window: after each intake the list scrolls to
// its newest packet; the user scrolling up turns Auto Scroll off, so the rows they went
// back to stay where they are.
#include <QScrollBar>

#include "analysis/data_string_grid.h"
#include "analysis/packet_list_model.h"
#include "analysis/packet_list/packet_list_preferences.h"
#include "analysis/zv_data_analyst_form.h"

void TZVDataAnalystForm::WatchUserScrolling() {
  QScrollBar* bar = DataStringGrid->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
    const bool wentUp = value < lastScrollValue_;
    lastScrollValue_ = value;
    // A list being emptied also scrolls up; only a live list with packets counts.
    if (wentUp && !followingNewest_ && IsLive() && !model_->Packets().empty()) {
      PacketListPreferences::Instance().SetAutoScroll(false);
    }
  });
}

void TZVDataAnalystForm::FollowNewestPacket() {
  if (!IsLive() || !PacketListPreferences::Instance().AutoScroll()) return;
  followingNewest_ = true;
  DataStringGrid->scrollToBottom();
  followingNewest_ = false;
}
