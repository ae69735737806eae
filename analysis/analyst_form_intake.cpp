// The analysis window's packet intake: the incoming queue, the timer that drains it in
// slices, the capture-time pass of each packet, pausing, and reading capture files.
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolButton>
#include <cerrno>

#include "analysis/capture_file_warnings.h"
#include "analysis/data_string_grid.h"
#include "analysis/display_filter/packet_list_filter.h"
#include "analysis/memory_limit_bar.h"
#include "analysis/memory_limit_query.h"
#include "analysis/packet_list/packet_list_columns.h"
#include "analysis/packet_list_model.h"
#include "analysis/statistics/statistics_pages.h"
#include "analysis/zv_data_analyst_form.h"
#include "engine/io/file_failure_text.h"
#include "engine/capture/drop_counts.h"
#include "engine/core/status.h"
#include "engine/dissection/analysis_context.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/files/capture_file_reader.h"
#include "engine/profiles/packet_classification.h"
#include "widgets/analysis_images.h"
#include "widgets/shell_services.h"

// A reference is taken before queueing so the packet stays valid until the timer handles it. The
// lock guards queue_ against the timer's TakeNextPacket and ReleaseQueuedPackets. The return value
// is always 0.
int TZVDataAnalystForm::OnCapturedPacket(ZV_CATPURE_DATA_PACKET* packet) {
  PsReferencePacket(packet);
  std::lock_guard<std::mutex> lock(queueLock_);
  queue_.push_back(packet);
  return 0;
}

size_t TZVDataAnalystForm::QueuedPackets() {
  std::lock_guard<std::mutex> lock(queueLock_);
  return queue_.size();
}

// Takes queued packets before file packets. Packets from the reader are borrowed and so are
// copied; when a copy fails (null), the next packet is read instead.
ZV_CATPURE_DATA_PACKET* TZVDataAnalystForm::TakeNextPacket() {
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    if (!queue_.empty()) {
      ZV_CATPURE_DATA_PACKET* packet = queue_.front();
      queue_.pop_front();
      return packet;
    }
  }
  if (fileReader_ == nullptr) return nullptr;
  while (ZV_CATPURE_DATA_PACKET* borrowed = fileReader_->Next()) {
    if (ZV_CATPURE_DATA_PACKET* copy = CopyPacket(borrowed)) return copy;
  }
  // Reported once the slice is over: a message box runs an event loop of its own.
  finishedFileReport_ = fileReader_->Report();
  // Resetting the reader ends loading: the next empty tick's UpdateLoadingState sees fileReader_
  // as null.
  fileReader_.reset();
  return nullptr;
}

// A tick with no packet only updates the loading state; otherwise it runs a slice. In both cases
// any finished file's report is shown afterwards, outside the slice.
void TZVDataAnalystForm::ProcessTimerTimer() {
  ZV_CATPURE_DATA_PACKET* packet = TakeNextPacket();
  if (packet == nullptr) {
    UpdateLoadingState();
  } else {
    ProcessSlice(packet);
  }
  if (finishedFileReport_) {
    CaptureReadReport report = std::move(*finishedFileReport_);
    finishedFileReport_.reset();
    WarnAboutSkippedPackets(filePath_, report);
  }
}

void TZVDataAnalystForm::ProcessSlice(ZV_CATPURE_DATA_PACKET* packet) {
  QElapsedTimer slice;
  slice.start();
  ShellServices* shell = MainWindowServices();
  // A list that starts empty shows its first screenful at once; the rest follows on the
  // next ticks.
  const bool firstRows = model_->Packets().empty();
  // New rows join the table as the slice goes, so that joining the last of them (and the
  // rest of this handler) still fits in the slice.
  qint64 lastPublished = 0;
  qint64 publishCost = 0;
  // The local hardware addresses are collected once per slice, only for a live window, and
  // ProcessPacket passes them to the statistics.
  if (IsLive()) localAddresses_ = CollectLocalHardwareAddresses();
  do {
    // Once the memory limit is reached, later packets still go into the statistics but not into
    // the list. pausedByLimit_ records that the pause came from the limit, so the limit bar is
    // shown at the end of the slice.
    if (shell != nullptr && shell->Memory().LimitReached() && !paused_) {
      SetPaused(true);
      pausedByLimit_ = true;
    }
    const DWORD length = packet->Header.CapturedLength;  // the packet may be released by ProcessPacket
    if (ProcessPacket(packet) && shell != nullptr) {
      // Only packets actually kept in the list are added to the memory use.
      shell->Memory().Add(length);
      keptBytes_ += length;
    }
    // For a list that started empty, the slice stops as soon as the next row would fall off
    // screen, so the first screenful is published at once.
    if (firstRows && !IsRowInView(model_->NextRow())) break;
    // The cost of each publish is measured so the loop condition can reserve that much time for
    // the final publish. For example, if a publish took 8 ms, the loop stops 8 ms plus
    // kSliceMarginMs before kProcessSliceMs.
    if (slice.elapsed() - lastPublished >= kPublishIntervalMs) {
      const qint64 before = slice.elapsed();
      model_->PublishRows();
      lastPublished = slice.elapsed();
      publishCost = lastPublished - before;
    }
  } while (slice.elapsed() + publishCost + kSliceMarginMs < kProcessSliceMs &&
           (packet = TakeNextPacket()) != nullptr);
  // The final publish adds the rows appended since the last publish inside the loop.
  model_->PublishRows();
  ShowDisplayedCount();
  packetColumns_->FitToFirstRows();
  FollowNewestPacket();
  statisticsPages_->RefreshAfterBatch();
  if (shell != nullptr) shell->RefreshMemoryText();
  if (pausedByLimit_) ShowMemoryLimitBar();
}

void TZVDataAnalystForm::ShowMemoryLimitBar() {
  ShellServices* shell = MainWindowServices();
  if (shell == nullptr) return;
  memoryBar_->ShowCounts(shell->Memory().Used, shell->Memory().Limit, model_->Packets().size(), unlistedPackets_);
}

void TZVDataAnalystForm::MemoryLimitButtonClick() {
  ShellServices* shell = MainWindowServices();
  if (shell == nullptr) return;
  shell->EditMemoryLimit();
  // The window is resumed only if the edited limit is no longer reached; otherwise the bar is
  // refreshed with the new limit.
  if (!shell->Memory().LimitReached()) SetPaused(false);
  else ShowMemoryLimitBar();
}

bool TZVDataAnalystForm::MayLoadFileOfSize(uint64_t bytes) {
  ShellServices* shell = MainWindowServices();
  if (shell == nullptr) return true;
  const MemoryAccount& memory = shell->Memory();
  // For example, with 300 MB used, a 500 MB file and a 1 GB limit, 800 MB fits and the file loads
  // without asking.
  if (memory.Used + bytes <= memory.Limit) return true;
  switch (AskAboutMemoryForFile(this, bytes, memory.Used, memory.Limit)) {
    case FileMemoryChoice::Raise:
      // The new limit is exactly the current use plus the file size.
      shell->SetMemoryLimit(memory.Used + bytes);
      return true;
    case FileMemoryChoice::LoadWhatFits:
      // The file loads under the old limit; ProcessSlice pauses the window when the limit is
      // reached.
      return true;
    case FileMemoryChoice::Cancel:
      break;
  }
  return false;
}

bool TZVDataAnalystForm::IsRowInView(qsizetype row) const {
  const int top = DataStringGrid->TopRow();
  // Two rows past the visible count still count as in view. For example, with top row 100 and 20
  // visible rows, rows 100 to 121 qualify.
  return row >= top && row < top + DataStringGrid->VisibleRowCount() + 2;
}

bool TZVDataAnalystForm::ProcessPacket(ZV_CATPURE_DATA_PACKET* packet) {
  // A summary is built only for a row that will be on screen; other rows skip that work.
  const bool inView = IsRowInView(model_->NextRow());
  PACKET_ANALYST_CONTEXT context;
  ZV_PACKET_SUMMARY summary;
  int status = PsClassifyPacket(packet, &context, inView, inView ? &summary : nullptr);
  if (status == PS_PACKET_DROPPED) {
    PsDereferencePacket(packet);
    return false;
  }
  // Statistics count every packet that is not dropped, including those that arrive while paused.
  statisticsPages_->Count(context, IsLive() ? &localAddresses_ : nullptr);
  if (paused_) {
    ++unlistedPackets_;
    PsDereferencePacket(packet);
    return false;
  }
  // number is the 1-based position the packet will take in the list, and it is passed to the
  // display filter.
  const uint64_t number = model_->Packets().size() + 1;
  model_->Append(packet, listFilter_->Displays(packet, number));
  // Only a window that captured live is marked unsaved, and once marked it stays marked until a
  // save succeeds.
  unsavedCapture_ = unsavedCapture_ || capturedLive_;
  // A status other than success passes null, so the row gets no summary texts.
  if (inView) model_->SetLastPacketTexts(status == PS_SUCCESS ? &summary : nullptr);
  return true;
}

void TZVDataAnalystForm::PauseBtnClick() { SetPaused(!paused_); }

void TZVDataAnalystForm::SetPaused(bool paused) {
  paused_ = paused;
  PauseBtn->setIcon(AnalysisImage(paused ? kPausedImage : kRunningImage));
  if (!paused) {
    pausedByLimit_ = false;
    memoryBar_->hide();
  }
  if (ShellServices* shell = MainWindowServices()) shell->ShowPaused(paused);
}

void TZVDataAnalystForm::Timer1Timer() {
  if (IsLive()) statisticsPages_->UpdateRates();
  ShellServices* shell = MainWindowServices();
  if (shell == nullptr) return;
  shell->ShowPacketCount(static_cast<int>(model_->Packets().size()));
  if (IsLive()) shell->ShowDroppedFrames(OpenAdapterDropCounts());
}

void TZVDataAnalystForm::UpdateLoadingState() {
  // loading_ is true exactly while a file reader exists.
  loading_ = fileReader_ != nullptr;
  // When a file window finishes loading, one last Timer1Timer shows the final counts and then the
  // timer stops.
  if (!loading_ && !IsLive() && Timer1->isActive()) {
    Timer1Timer();
    Timer1->stop();
  }
}

void TZVDataAnalystForm::OpenDataFile(const std::string& path) {
  std::unique_ptr<CaptureFileReader> reader;
  int status = OpenCaptureFile(path, &reader);
  if (status == PS_CANNOT_OPEN_DATA_FILE) {
    // errno is read at once, before ShowMessage can overwrite it.
    const int reason = errno;  // of the failed open
    ShowMessage(MessageKind::Error, "ERRRO", WithFileFailureReason("Can not open data file!", path, reason));
    return;
  }
  if (status != PS_SUCCESS) {
    ShowMessage(MessageKind::Error, "ERRRO", "Fail to open data file!");
    return;
  }
  if (!MayLoadFileOfSize(reader->FileSize())) {
    // Closing is deferred through a zero-length timer, so the frame does not close while
    // OpenDataFile is still running.
    if (frame_ != nullptr) QTimer::singleShot(0, frame_.data(), &QWidget::close);  // nothing to show
    return;
  }
  fileReader_ = std::move(reader);
  filePath_ = path;
  loading_ = true;
  Timer1->start();
  QTimer::singleShot(0, this, &TZVDataAnalystForm::ProcessTimerTimer);  // the first rows without waiting a tick
}

// Releases the references taken in OnCapturedPacket for packets that were never processed.
void TZVDataAnalystForm::ReleaseQueuedPackets() {
  std::lock_guard<std::mutex> lock(queueLock_);
  for (ZV_CATPURE_DATA_PACKET* packet : queue_) PsDereferencePacket(packet);
  queue_.clear();
}
