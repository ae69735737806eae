// The program as a desktop citizen: its own icon on every window, and the desktop entry
// and MIME types that name the capture files it opens.
#include <QDialog>
#include <QFile>
#include <QMdiArea>

#include "app/application_icon.h"
#include "tests/app/main_window_fixture.h"

namespace zv::test {
namespace {

class DesktopTest : public MainWindowTest {};

TEST_F(DesktopTest, EveryWindowShowsTheProgramsOwnIcon) {
  // The icon is installed before the program starts, so every window created afterwards takes it.
  InstallApplicationIcon();
  StartProgram();
  const QIcon icon = ApplicationIcon();
  ASSERT_FALSE(icon.pixmap(64, 64).isNull()) << "the picture is drawn";
  // This dialog is given no icon of its own, so its icon can only come from the program.
  QDialog dialog(form_.get());
  // The icons are compared as 32-pixel images because QIcon objects are not compared by their
  // pictures.
  for (QWidget* window : {static_cast<QWidget*>(form_.get()), static_cast<QWidget*>(&dialog)}) {
    EXPECT_EQ(window->windowIcon().pixmap(32, 32).toImage(), icon.pixmap(32, 32).toImage());
  }
}

TEST_F(DesktopTest, TheDesktopEntryOpensTheCaptureKindsTheMimeTypesName) {
  QFile entry(QString(ZV_SOURCE_DIR) + "/app/desktop/zelvoran.desktop");
  QFile types(QString(ZV_SOURCE_DIR) + "/app/desktop/zelvoran-mime.xml");
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  ASSERT_TRUE(types.open(QIODevice::ReadOnly));
  const QString desktop = QString::fromUtf8(entry.readAll());
  const QString mime = QString::fromUtf8(types.readAll());
  // The surrounding newlines make the match cover whole lines. %F hands the program the list of
  // files being opened.
  EXPECT_TRUE(desktop.contains("\nExec=zelvoran %F\n"));
  EXPECT_TRUE(desktop.contains("\nIcon=zelvoran\n"));
  for (const char* type : {"application/x-zelvoran-capture", "application/vnd.tcpdump.pcap", "application/x-pcapng"}) {
    // The desktop entry lists each type followed by ';', the separator for its list of types.
    EXPECT_TRUE(desktop.contains(QString(type) + ";")) << type;
    EXPECT_TRUE(mime.contains(QString("<mime-type type=\"%1\">").arg(type))) << type;
  }
  // Each file extension must have a glob pattern in the MIME definitions.
  for (const char* glob : {"*.zvd", "*.pcap", "*.pcapng"}) {
    EXPECT_TRUE(mime.contains(QString("<glob pattern=\"%1\"/>").arg(glob))) << glob;
  }
}

}  // namespace
}  // namespace zv::test
