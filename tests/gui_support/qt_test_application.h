// The one QApplication of a GUI test process, on the offscreen platform, made on first use.
#pragma once

class QApplication;

namespace zv::test {

QApplication& QtTestApplication();

}  // namespace zv::test
