// Writing a chart as a picture file: JPEG (through libjpeg), PDF or BMP. Every file goes
// through a temporary file and a rename; false means nothing was written at path and any
// previous file there is untouched.
#pragma once

#include <QString>

class TZVChart;

// The chart drawn at width x height pixels, as a JPEG picture.
bool SaveChartJpeg(TZVChart& chart, const QString& path, int width, int height);
// The chart at its own size as a one-page PDF document.
bool SaveChartPdf(TZVChart& chart, const QString& path);
// The chart at its own size as a Windows bitmap.
bool SaveChartBmp(TZVChart& chart, const QString& path);

// The kinds of the chart save dialog, in the order of its filter list.
enum class ChartFileType { Jpeg, Pdf, Bitmap };
// Writes the chart in that type at the chart's own size.
bool SaveChartAs(TZVChart& chart, const QString& path, ChartFileType type);
