// Program start: the application, the message boxes for the engine's messages, and the
// main window, which runs start-up and shut-down; `zelvoran FILE...` opens the capture
// files given, each in its own analysis window.
#include <QApplication>

#include "app/application_icon.h"
#include "app/message_box_hook.h"
#include "app/zelvoran_main_form.h"
#include "engine/core/engine_state.h"
#include "engine/startup/engine_startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Zelvoran");
  QApplication::setDesktopFileName("zelvoran");  // the desktop entry, for the shell's icon and grouping
  InstallApplicationIcon();
  InstallMessageBoxHook();
  int result = 1;
  {
    TZelvoranMainForm mainForm;
    if (mainForm.StartedUp()) {
      mainForm.OpenCaptureFilesAfterStartUp(QApplication::arguments().mid(1));  // zelvoran FILE...
      mainForm.show();
      result = QApplication::exec();
    }
  }
  PsFinalize();
  return result;
}
