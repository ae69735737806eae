// The save dialogs of the analysis window: a file name chosen by the user, with an
// overwrite prompt, in a dialog found by its object name.
#pragma once

#include <QString>

class QWidget;

struct SaveChoice {
  QString path;     // empty when the user cancelled
  int filterIndex;  // 0 for the first filter of the list
};

// filters: Qt's form, "Text File (*.txt);;All Files (*)". A name typed without extension
// takes the chosen filter's extension, or defaultSuffix for a filter of any file; a name
// typed with the extension of one of the filters gets that filter's index, whichever
// filter was left selected.
SaveChoice AskSavePath(QWidget* parent, const char* dialogName, const QString& title, const QString& filters,
                       const QString& defaultSuffix);

// The name to save a capture under: filters pcapng, pcap and capture data file (.zvd).
// The extension typed decides the format when it names one (.pcapng, .pcap, .cap, .zvd);
// any other name gets the chosen filter's extension added, so the name always says the
// format it is written in. Empty when the user cancelled.
QString AskCaptureSavePath(QWidget* parent);
