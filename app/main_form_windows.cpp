// The main window's Window menu (Cascade, Tile and one item per window), File > Open
// Recent, and opening capture files in new analysis windows that come to the front.
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "analysis/zv_data_analyst_form.h"
#include "app/recent_files.h"
#include "app/zelvoran_main_form.h"

void TZelvoranMainForm::CreateWindowMenus(QMenu* file) {
  OpenRecentMenu = new QMenu("Open Recent", file);
  OpenRecentMenu->setObjectName("OpenRecentMenu");
  file->insertMenu(file->actions().value(1), OpenRecentMenu);
  connect(OpenRecentMenu, &QMenu::aboutToShow, this, &TZelvoranMainForm::OpenRecentMenuShow);

  WindowMenu = menuBar()->addMenu("&Window");
  WindowMenu->setObjectName("WindowMenu");
  connect(WindowMenu, &QMenu::aboutToShow, this, &TZelvoranMainForm::WindowMenuShow);
}

void TZelvoranMainForm::OpenRecentMenuShow() {
  OpenRecentMenu->clear();
  const std::vector<std::string> files = ReadRecentFiles();
  if (files.empty()) OpenRecentMenu->addAction("(none)")->setEnabled(false);
  for (size_t i = 0; i < files.size(); ++i) {
    const QString path = QString::fromStdString(files[i]);
    QAction* item = OpenRecentMenu->addAction(QString("&%1 %2").arg(i + 1).arg(path));
    item->setObjectName(QString("RecentFile%1").arg(i + 1));
    connect(item, &QAction::triggered, this, [this, path] { OpenCaptureFile(path); });
  }
}

void TZelvoranMainForm::WindowMenuShow() {
  WindowMenu->clear();
  QAction* cascade = WindowMenu->addAction("Cascade", mdiArea_, &QMdiArea::cascadeSubWindows);
  cascade->setObjectName("CascadeItem");
  QAction* tile = WindowMenu->addAction("Tile", mdiArea_, &QMdiArea::tileSubWindows);
  tile->setObjectName("TileItem");
  const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
  if (!windows.isEmpty()) WindowMenu->addSeparator();
  for (qsizetype i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* window = windows[i];
    QAction* item = WindowMenu->addAction(QString("&%1 %2").arg(i + 1).arg(window->windowTitle()));
    item->setObjectName(QString("WindowItem%1").arg(i + 1));
    item->setCheckable(true);
    item->setChecked(window == mdiArea_->activeSubWindow());
    connect(item, &QAction::triggered, this, [this, window] { mdiArea_->setActiveSubWindow(window); });
  }
}

TZVDataAnalystForm* TZelvoranMainForm::NewAnalysisWindow() {
  auto* window = new TZVDataAnalystForm;
  QMdiSubWindow* child = mdiArea_->addSubWindow(window);
  child->setAttribute(Qt::WA_DeleteOnClose);
  window->ApplyWindowSettings(child);
  mdiArea_->setActiveSubWindow(child);  // a new window comes to the front, active
  child->raise();
  window->setFocus();  // also when the main window is not active yet: its focus comes back here
  return window;
}

void TZelvoranMainForm::OpenCaptureFile(const QString& path) {
  TZVDataAnalystForm* window = NewAnalysisWindow();
  window->SetSubject(QFileInfo(path).fileName());
  window->OpenDataFile(path.toStdString());
  RememberRecentFile(path.toStdString());
}

void TZelvoranMainForm::OpenCaptureFilesAfterStartUp(const QStringList& paths) {
  // Queued behind the start-up messages (the connection monitor opens on one of them).
  QMetaObject::invokeMethod(
      this, [this, paths] {
        for (const QString& path : paths) OpenCaptureFile(path);
      },
      Qt::QueuedConnection);
}
