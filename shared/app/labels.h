#pragma once
// The look of labels that the main windows give their child windows:
// unfilled mandatory fields and hyperlink labels.
#include <QLabel>
#include <functional>

namespace vexo::app {

// The label of an unfilled mandatory field: red and bold. It stops acting as
// a hyperlink under the mouse.
void CamposNaoPreenchidos(QLabel* label);
// Back to the window-text colour, no style.
void CamposPreenchidos(QLabel* label);
// A link label under the mouse: blue, underlined; and when the mouse leaves.
void Hyperlink_On(QWidget* sender);
void Hyperlink_Off(QWidget* sender);

// Makes Label a link: while Active() holds it is underlined blue under the
// mouse and a left click runs Click; otherwise it is plain text.
void makeLinkLabel(QLabel* label, std::function<bool()> active, std::function<void()> click);

}  // namespace vexo::app
