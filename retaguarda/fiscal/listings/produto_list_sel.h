#pragma once
// TProdutoListSelFrm, "Seleção :: Campos de Produtos": the columns of the
// product printout, ticked in the order wanted, with the characters of the
// line still free; "Imprimir" makes the printout of what the product
// listing generated and shows its preview, from which it prints; the window
// then closes. The print job is made only then, so a window left without
// printing leaves nothing behind.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "platform/textprint/text_document.h"
#include "retaguarda/fiscal/listings/product_printout.h"

namespace vexo::fiscal {

class TProdutoListFrm;

// Where a printout goes: the preview with its print button, unless a test
// has put its own viewer in its place (an empty one restores the preview).
using TextViewer = std::function<void(const textprint::TextDocument&, QWidget* parent)>;
void setTextViewer(TextViewer viewer);

class TProdutoListSelFrm : public QDialog {
  Q_OBJECT
 public:
  TProdutoListSelFrm(TProdutoListFrm& listing, QWidget* parent = nullptr);

  // The box of a column (printColumns() order) and the serial box.
  QCheckBox* columnBox(int column) const { return boxes_.at(column); }
  QCheckBox* CheckBox14() const { return serial_; }
  QLabel* counter() const { return counter_; }
  const ColumnChoice& choice() const { return choice_; }
  // The page as it would print now.
  PrintoutPage page() const;

 public slots:
  void BitBtn1Click();  // Imprimir
  void BitBtn2Click();  // Configurar: the printer the printout goes to
  void BitBtn3Click();  // Sair

 private:
  void CheckBox1Click(int column, bool checked);
  void CheckBox14Click(bool checked);
  // A box's caption and weight after a change, and the counter.
  void Textos(int column);
  void setQuietly(QCheckBox* box, bool checked);
  static QString destination();

  TProdutoListFrm& listing_;
  QList<QCheckBox*> boxes_;
  QCheckBox* serial_ = nullptr;
  QLabel* counter_ = nullptr;
  ColumnChoice choice_;
  bool quiet_ = false;
};

}  // namespace vexo::fiscal
