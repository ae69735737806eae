/*
 * Asks for a chart file name in a save dialog, then writes the chart in the type that matches the
 * chosen filter.
 */
#include "analysis/statistics/chart_save_dialog.h"

#include "analysis/save_dialogs.h"
#include "widgets/charts/chart_pictures.h"

bool SaveChartWithDialog(QWidget* parent, TZVChart& chart) {
  // "JPEG(*.jpg)|*.jpg|PDF(*.pdf)|*.pdf|BITMAP(*.bmp)|*.bmp", in the order of ChartFileType.
  SaveChoice choice = AskSavePath(parent, "SaveChartDialog", "Save chart",
                                  "JPEG (*.jpg);;PDF (*.pdf);;BITMAP (*.bmp)", QString());
  if (choice.path.isEmpty()) return false;
  // A filter index of -1 (no listed filter matched) falls back to type 0, the first filter.
  auto type = static_cast<ChartFileType>(choice.filterIndex < 0 ? 0 : choice.filterIndex);
  return SaveChartAs(chart, choice.path, type);
}
