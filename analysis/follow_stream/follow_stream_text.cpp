/*
 * Turns a FollowedStream's chunks into one piece of text per chunk for the chosen format, each
 * marked with its direction or as a gap. ShowStreamPieces puts the pieces into a text view with
 * each piece's colours. JoinedText gives the same text as one string for saving. Each direction
 * keeps its own byte offset across its chunks, gaps included, so hex dump offsets stay at stream
 * positions.
 */
#include "analysis/follow_stream/follow_stream_text.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

QTextCharFormat PieceFormat(const StreamViewPiece& piece) {
  QTextCharFormat format;
  // Gap pieces are grey italic, whichever direction they belong to.
  if (piece.gap) {
    format.setForeground(Qt::darkGray);
    format.setFontItalic(true);
  } else {
    format.setForeground(NodeTextColour(piece.node));
    format.setBackground(NodeBackgroundColour(piece.node));
  }
  return format;
}

std::string ChunkText(const FollowChunk& chunk, FollowFormat format, uint64_t offset) {
  const uint8_t* data = chunk.bytes.data();
  size_t length = chunk.bytes.size();
  std::string text;
  switch (format) {
    case FollowFormat::Ascii: text = PrintableText(data, length); break;
    // Node 1's hex lines are indented by four spaces, so the directions can be told apart without
    // colour.
    case FollowFormat::Hex: AppendHexLines(text, data, length, offset, chunk.node == 0 ? "" : "    "); break;
    case FollowFormat::Raw:
      // Raw puts each chunk's hex digits on one line of their own.
      text = HexDigits(data, length);
      text += '\n';
      break;
  }
  return text;
}

}  // namespace

std::vector<StreamViewPiece> StreamViewPieces(const FollowedStream& stream, FollowFormat format) {
  std::vector<StreamViewPiece> pieces;
  uint64_t offsets[2] = {};
  bool atLineStart = true;
  for (const FollowChunk& chunk : stream.chunks) {
    StreamViewPiece piece;
    piece.node = chunk.node;
    if (chunk.missing != 0) {
      piece.gap = true;
      // A gap note starts on a fresh line when the previous piece did not end with a newline.
      piece.text = atLineStart ? "" : "\n";
      piece.text += MissingBytesText(chunk.missing);
      piece.text += '\n';
      // Missing bytes move the offset too. For example, if node 0 sent 16 bytes and then 8 are
      // missing, its next chunk starts at offset 24.
      offsets[chunk.node] += chunk.missing;
    } else {
      piece.text = ChunkText(chunk, format, offsets[chunk.node]);
      offsets[chunk.node] += chunk.bytes.size();
    }
    // An empty piece leaves atLineStart as it was.
    if (!piece.text.empty()) atLineStart = piece.text.back() == '\n';
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::string JoinedText(const std::vector<StreamViewPiece>& pieces) {
  std::string text;
  for (const StreamViewPiece& piece : pieces) text += piece.text;
  return text;
}

void ShowStreamPieces(QPlainTextEdit* view, const std::vector<StreamViewPiece>& pieces) {
  view->clear();
  QTextCursor cursor(view->document());
  cursor.beginEditBlock();
  for (const StreamViewPiece& piece : pieces) {
    // Latin-1 turns each byte into exactly one character, so the bytes are not decoded as UTF-8.
    QString text = QString::fromLatin1(piece.text.data(), static_cast<qsizetype>(piece.text.size()));
    text.remove(QLatin1Char('\r'));  // a text view would break the line at it a second time
    cursor.insertText(text, PieceFormat(piece));
  }
  cursor.endEditBlock();
  // Starts the view at the top, which also makes FindNextClick search from the beginning.
  view->moveCursor(QTextCursor::Start);
}

// Node 0 gets one colour pair and any other node the other; NodesText uses the same pairs for its
// lines.
QColor NodeTextColour(int node) { return node == 0 ? QColor(0x80, 0x00, 0x00) : QColor(0x00, 0x00, 0x80); }

QColor NodeBackgroundColour(int node) { return node == 0 ? QColor(0xFB, 0xED, 0xED) : QColor(0xED, 0xED, 0xFB); }
