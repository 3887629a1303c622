#pragma once
// The printout as the printer will put it on paper: each text at its place in
// its size and weight, page by page, with a print button. Both ways of opening
// keep the program's event loop and timers running.
#include "platform/textprint/text_document.h"

#include <QImage>

class QDialog;
class QWidget;

namespace vexo::textprint {

// One page on white paper at the resolution (dots per inch).
QImage renderTextPage(const TextDocument& document, int page, double dpi = 96);

// Opens the preview and returns at once; "Imprimir" calls print. The window
// frees itself when closed and keeps its own copy of the document.
QDialog* openTextPreview(const TextDocument& document, std::function<void()> print, QWidget* parent = nullptr);
// The same as a modal window; returns when it closes.
void execTextPreview(const TextDocument& document, std::function<void()> print, QWidget* parent = nullptr);

}  // namespace vexo::textprint
