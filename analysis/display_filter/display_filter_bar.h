// The display filter bar above the packet list: an editable box with the filters applied
// before (kept in the settings store), green behind a filter that compiles and red behind
// one that does not (the compiler's message, with its character, as the tooltip), Enter
// or "Apply" to apply, "Clear" to show every packet again.
#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QToolButton;

class TDisplayFilterBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHistoryEntries = 20;
  static constexpr QRgb kValidBackground = 0xFFAFFFAF;
  static constexpr QRgb kInvalidBackground = 0xFFFFAFAF;

  explicit TDisplayFilterBar(QWidget* parent = nullptr);

  QString Text() const;
  // The text of the last filter applied; empty while every packet is shown.
  const QString& AppliedText() const { return applied_; }
  // Puts the text into the box without applying it.
  void SetText(const QString& text);
  // Puts the text into the box and applies it when it compiles.
  void Apply(const QString& text);

 signals:
  // A filter that compiles (or the empty filter) was applied.
  void filterApplied(const QString& text);

 public slots:
  void ApplyFilterBtnClick();
  void ClearFilterBtnClick();

 private:
  void ShowValidity(const QString& text);
  void Remember(const QString& text);
  void LoadHistory();
  void StoreHistory() const;

  QComboBox* DisplayFilterCombo = nullptr;
  QToolButton* ApplyFilterBtn = nullptr;
  QToolButton* ClearFilterBtn = nullptr;
  QString applied_;
};
