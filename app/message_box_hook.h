// The engine's messages shown as message boxes over the active window.
#pragma once

// Installs the hook: errors, warnings and information with an OK button, questions with
// OK and Cancel (true when OK was chosen).
void InstallMessageBoxHook();
