/*
 * Holds the single process-wide pointer to the main window's services.
 */
#include "widgets/shell_services.h"

namespace {

ShellServices* g_mainWindow = nullptr;

}  // namespace

ShellServices* MainWindowServices() { return g_mainWindow; }

void SetMainWindowServices(ShellServices* services) { g_mainWindow = services; }
