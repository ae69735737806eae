// A followed conversation as the Follow Stream window shows and saves it: pieces of text,
// each a chunk in one node's colours (node 0 dark red on pale red, node 1 dark blue on
// pale blue) or a gap as a grey "[N bytes missing]" line. As text the bytes run on as
// they were sent (line feeds and carriage returns kept, other unprintable bytes as ".");
// as a hex dump each direction counts its own offsets and node 1's lines are indented by
// four spaces; raw gives each chunk as a line of hex digits.
#pragma once

#include <QColor>
#include <string>
#include <vector>

#include "engine/streams/follow_text.h"

class QPlainTextEdit;

struct StreamViewPiece {
  int node = 0;
  bool gap = false;
  std::string text;
};

std::vector<StreamViewPiece> StreamViewPieces(const FollowedStream& stream, FollowFormat format);
// The pieces' texts one after another: what the view shows and a save writes.
std::string JoinedText(const std::vector<StreamViewPiece>& pieces);
// Replaces the view's text with the pieces in their colours; carriage returns are left
// out of the view (they stay in JoinedText).
void ShowStreamPieces(QPlainTextEdit* view, const std::vector<StreamViewPiece>& pieces);

QColor NodeTextColour(int node);
QColor NodeBackgroundColour(int node);
