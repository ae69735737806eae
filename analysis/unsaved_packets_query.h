// The question a window holding captured packets that were never saved asks before it
// closes, as capture tools ask: Save, Discard or Cancel.
#pragma once

#include <cstddef>

class QWidget;

enum class UnsavedPacketsAnswer { Save, Discard, Cancel };

// A message box named "UnsavedPacketsQuery", captioned "Query".
UnsavedPacketsAnswer AskAboutUnsavedPackets(QWidget* parent, size_t packets);
