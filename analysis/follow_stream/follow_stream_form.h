// The Follow Stream window: one TCP or UDP conversation's payload in order, the two
// directions in two colours, shown as text, hex dump or raw (follow_stream_text.h), with
// find and save, and "Filter on this stream", which asks the analysis window to show only
// the stream's packets. A window of its own that deletes itself when closed.
#pragma once

#include <QWidget>
#include <vector>

#include "analysis/follow_stream/follow_stream_text.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFollowStreamForm : public QWidget {
  Q_OBJECT

 public:
  TFollowStreamForm(FollowedStream stream, QWidget* parent);

  const FollowedStream& Stream() const { return stream_; }
  FollowFormat Format() const;
  // "tcp.stream eq 3": the display filter naming the stream.
  QString StreamFilter() const;

 signals:
  // The user asked for the list to show this stream only: the stream's display filter.
  void filterRequested(const QString& filter);

 public slots:
  void ShowAsChange(int index);
  // Finds the text of the find box after the cursor, from the top again when it is not
  // found below; says so when it is not there at all.
  void FindNextClick();
  // Writes what the view shows to a file the user names.
  void SaveAsClick();

 private:
  void CreateControls();
  QString NodesText() const;

  FollowedStream stream_;
  std::vector<StreamViewPiece> pieces_;
  QLabel* NodesLabel = nullptr;
  QPlainTextEdit* StreamText = nullptr;
  QComboBox* ShowAsCombo = nullptr;
  QLineEdit* FindEdit = nullptr;
  QPushButton* FindNextBtn = nullptr;
  QLabel* FindStatusLabel = nullptr;
  QPushButton* FilterStreamBtn = nullptr;
  QPushButton* SaveAsBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
};
