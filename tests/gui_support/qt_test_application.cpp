#include "tests/gui_support/qt_test_application.h"

#include <QApplication>
#include <cstdlib>

namespace zv::test {

QApplication& QtTestApplication() {
  static int argc = 1;
  static char name[] = "zelvoran-test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *application;
}

}  // namespace zv::test

// Fontconfig keeps a few caches for the life of the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
