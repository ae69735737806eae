// Controls shared by the statistics pages: radio buttons in a group, toggle buttons that
// stay down, the chart kind buttons, and the page layout of a tool row above a list and
// a chart. The tool row wraps onto a second line when the page is too narrow for it.
#pragma once

#include <QString>
#include <initializer_list>

#include "widgets/charts/chart_point.h"

class QAbstractButton;
class QBoxLayout;
class QLayout;
class QPushButton;
class QRadioButton;
class QWidget;
class TZVChart;

// A radio button of its own exclusive group (the group is the button's parent group box).
QRadioButton* AddRadioButton(QLayout* row, const QString& name, const char* caption);
// A push button that stays down when pressed, up at first.
QPushButton* AddToggleButton(QLayout* row, const QString& name, const char* caption);
// A group box of radio buttons, one per kind, named prefix + "PieBtn", "BarBtn",
// "DonutBtn", "HBarBtn" or "PyramidBtn"; the chart's current kind starts checked, and a
// button switches the chart to its kind.
void AddChartKindButtons(QLayout* row, const char* prefix, TZVChart* chart, std::initializer_list<ChartKind> kinds);
// A "Save chart" button named prefix + "SaveChartBtn" that opens the chart save dialog.
void AddSaveChartButton(QLayout* row, const char* prefix, TZVChart* chart);
// A box row of its own group box, added to `row`.
QBoxLayout* AddButtonGroup(QLayout* row);
// The page layout: the tool row at the top, then `list` beside `chart` (chart may be null).
QLayout* LayOutPage(QWidget* page, QWidget* list, QWidget* chart);
