// The "Save chart" command of the statistics pages: a save dialog offering JPEG, PDF and
// bitmap files, then the chart written in the chosen type at its own size.
#pragma once

class QWidget;
class TZVChart;

// False when the user cancelled or the file could not be written (nothing was written
// then, and a file already there is untouched).
bool SaveChartWithDialog(QWidget* parent, TZVChart& chart);
