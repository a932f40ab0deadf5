#pragma once

#include <QByteArray>

class QTextDocument;

namespace platform::controls {

// Reads a rich text file of the suite into a document: groups, paragraphs, Windows-1252 bytes
// written as \'xx, Unicode characters \uN (their fallback skipped), bold, italic and underline;
// the tables and other destinations that carry no text are skipped. Data that does not begin
// with "{\rtf" is plain Windows-1252 text. Damaged or truncated data gives what could be read.
void readRichText(const QByteArray& data, QTextDocument& document);

} // namespace platform::controls
