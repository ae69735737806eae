// The question asked before a capture file is loaded whose frames could pass the memory
// limit: raise the limit to what the file needs, load what fits (the window pauses at the
// limit), or cancel.
#pragma once

#include <cstdint>

class QWidget;

enum class FileMemoryChoice { Raise, LoadWhatFits, Cancel };

// A message box named "MemoryLimitQuery", captioned "Query", with the buttons
// "RaiseLimitButton", "LoadWhatFitsButton" and Cancel.
FileMemoryChoice AskAboutMemoryForFile(QWidget* parent, uint64_t neededBytes, uint64_t usedBytes,
                                       uint64_t limitBytes);
