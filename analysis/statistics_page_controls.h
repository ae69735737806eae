// Controls shared by the statistics pages: radio buttons in a group, toggle buttons that
// stay down, the chart kind buttons, and the page layout of a tool row above a list and
// a chart.
#pragma once

#include <QString>
#include <initializer_list>

#include "widgets/charts/chart_point.h"

class QAbstractButton;
class QBoxLayout;
class QPushButton;
class QRadioButton;
class QWidget;
class TZVChart;

// A radio button of its own exclusive group (the group is the button's parent group box).
QRadioButton* AddRadioButton(QBoxLayout* row, const QString& name, const char* caption);
// A push button that stays down when pressed, up at first.
QPushButton* AddToggleButton(QBoxLayout* row, const QString& name, const char* caption);
// A group box of radio buttons, one per kind, named prefix + "PieBtn", "BarBtn",
// "DonutBtn", "HBarBtn" or "PyramidBtn"; the chart's current kind starts checked, and a
// button switches the chart to its kind.
void AddChartKindButtons(QBoxLayout* row, const char* prefix, TZVChart* chart, std::initializer_list<ChartKind> kinds);
// A "Save chart" button named prefix + "SaveChartBtn" that opens the chart save dialog.
void AddSaveChartButton(QBoxLayout* row, const char* prefix, TZVChart* chart);
// A box row of its own group box, added to `row`.
QBoxLayout* AddButtonGroup(QBoxLayout* row);
// The page layout: the tool row at the top, then `list` beside `chart` (chart may be null).
QBoxLayout* LayOutPage(QWidget* page, QWidget* list, QWidget* chart);
