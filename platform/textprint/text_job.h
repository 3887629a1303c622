#pragma once
// A text printout as one raw job for an Epson-compatible (ESC/P) dot-matrix
// printer, and the way it reaches the printer.
#include "platform/textprint/text_document.h"

#include <QByteArray>

namespace vexo::textprint {

// ESC @, the line spacing and the form length, then each page line by line:
// every text at its absolute position (ESC $) in its size (ESC P / ESC M,
// SI condensed, ESC W double width) and weight (ESC E / ESC F), CR LF after
// each line, FF after each page.
QByteArray escpJob(const TextDocument& document);

// Sends a job whole, as one print job. The destination comes from the
// settings: empty or an old port name ("LPT1", "PRN") is the default print
// queue, a path (a device such as /dev/usb/lp0, or a file) is written
// directly, anything else names a print queue. Queues go through `lp -o raw`.
bool sendJob(const QByteArray& job, const QString& destination, const QString& title, QString* error = nullptr);

}  // namespace vexo::textprint
