/*
 * Builds the shared tool-row controls of the statistics pages and their layout. Each helper
 * creates a widget whose parent is the row layout's parent widget, then adds it to the row. Radio
 * buttons get their exclusive grouping from the group box that AddButtonGroup creates. LayOutPage
 * must run first, since the tool row it returns is the `row` the other helpers fill.
 */
#include "analysis/statistics/statistics_page_controls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "analysis/statistics/chart_save_dialog.h"
#include "widgets/charts/zv_chart.h"
#include "widgets/flow_layout.h"

namespace {

// Starting splitter sizes for the list and the chart.
constexpr int kListWidth = 500;
constexpr int kChartWidth = 450;
constexpr int kChartMinimumWidth = 300;
constexpr int kChartMinimumHeight = 200;

struct KindButton {
  ChartKind kind;
  const char* suffix;
  const char* caption;
};

// Maps each chart kind to its name suffix and caption.
constexpr KindButton kKindButtons[] = {{ChartKind::Pie, "PieBtn", "Pie"},
                                       {ChartKind::Bar, "BarBtn", "Bar"},
                                       {ChartKind::Donut, "DonutBtn", "Donut"},
                                       {ChartKind::HorizontalBar, "HBarBtn", "Horizontal Bar"},
                                       {ChartKind::Pyramid, "PyramidBtn", "Pyramid"}};

const KindButton& KindButtonOf(ChartKind kind) {
  for (const KindButton& button : kKindButtons) {
    if (button.kind == kind) return button;
  }
  // A kind that is not in the table falls back to the Pie entry.
  return kKindButtons[0];
}

}  // namespace

QBoxLayout* AddButtonGroup(QLayout* row) {
  auto* group = new QGroupBox(row->parentWidget());
  auto* layout = new QHBoxLayout(group);
  // Narrow margins keep the grouped buttons compact in the tool row.
  layout->setContentsMargins(4, 2, 4, 2);
  row->addWidget(group);
  return layout;
}

QRadioButton* AddRadioButton(QLayout* row, const QString& name, const char* caption) {
  // Radio buttons are auto-exclusive among siblings of the same parent widget, so buttons placed
  // in one group box form one group.
  auto* button = new QRadioButton(caption, row->parentWidget());
  button->setObjectName(name);
  row->addWidget(button);
  return button;
}

QPushButton* AddToggleButton(QLayout* row, const QString& name, const char* caption) {
  auto* button = new QPushButton(caption, row->parentWidget());
  button->setObjectName(name);
  button->setCheckable(true);
  row->addWidget(button);
  return button;
}

void AddChartKindButtons(QLayout* row, const char* prefix, TZVChart* chart, std::initializer_list<ChartKind> kinds) {
  QBoxLayout* group = AddButtonGroup(row);
  for (ChartKind kind : kinds) {
    const KindButton& kindButton = KindButtonOf(kind);
    QRadioButton* button = AddRadioButton(group, QString(prefix) + kindButton.suffix, kindButton.caption);
    // The check is set before the connect, so setup never calls SetKind.
    button->setChecked(chart->Kind() == kind);
    QObject::connect(button, &QRadioButton::toggled, chart, [chart, kind](bool checked) {
      // Only the button that turns on acts; the toggled(false) of the button turning off is
      // ignored.
      if (checked) chart->SetKind(kind);
    });
  }
}

void AddSaveChartButton(QLayout* row, const char* prefix, TZVChart* chart) {
  auto* button = new QPushButton("Save chart", row->parentWidget());
  button->setObjectName(QString(prefix) + "SaveChartBtn");
  row->addWidget(button);
  // The save dialog is parented to the chart's top-level window.
  QObject::connect(button, &QPushButton::clicked, chart, [chart] { SaveChartWithDialog(chart->window(), *chart); });
}

QLayout* LayOutPage(QWidget* page, QWidget* list, QWidget* chart) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  // The flow layout sits above the splitter and is returned so that callers can fill it with
  // tools.
  auto* tools = new FlowLayout;
  layout->addLayout(tools);
  auto* splitter = new QSplitter(page);
  // Neither the list nor the chart can be dragged down to zero width.
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(list);
  // Without a chart, the list fills the splitter and no sizes are set.
  if (chart != nullptr) {
    chart->setMinimumSize(kChartMinimumWidth, kChartMinimumHeight);
    splitter->addWidget(chart);
    splitter->setSizes({kListWidth, kChartWidth});
  }
  // Stretch 1 gives the splitter all extra height, while the tool row keeps its natural height.
  layout->addWidget(splitter, 1);
  return tools;
}
