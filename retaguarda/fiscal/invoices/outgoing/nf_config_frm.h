#pragma once
// TSaidaNFConfigFrm, "Configuração :: Campos da Nota Fiscal": the layout of
// the pre-printed invoice form (nf_layout.h), one check box per field and its
// number boxes coloured by role, built from the layout's table. "Preview"
// shows a sample of every field switched on where the printing puts it;
// closing the window, by "Sair e Salvar" or otherwise, stores the values;
// "Sair sem Salvar" leaves them as they were stored.
// The main menu's "Configurações da Nota" shows it modally.
#include <QCheckBox>
#include <QDialog>
#include <QScrollArea>
#include <QSpinBox>

#include <filesystem>
#include <map>
#include <string>

#include "retaguarda/fiscal/invoices/outgoing/nf_layout.h"

namespace vexo::fiscal {

// The shades of the roles, as the legend shows them.
QColor roleColour(BoxRole role);
QString roleCaption(BoxRole role);

class TSaidaNFConfigFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TSaidaNFConfigFrm(QWidget* parent = nullptr, std::filesystem::path file = NfLayout::defaultFile());

  // The layout as the controls hold it.
  NfLayout layout() const;
  // The controls by their names ("CheckBox1", "CurrencyEdit15").
  QCheckBox* checkBox(const std::string& name) const;
  QSpinBox* numberBox(const std::string& name) const;

 public slots:
  void PreviewClick();
  void SairClick();  // "Sair e Salvar"
  void SairSemSalvarClick();
  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* buildGroup(LayoutGroup group);
  QWidget* buildLegendAndButtons();
  void showLayout(const NfLayout& layout);
  bool store();
  bool discard_ = false;  // "Sair sem Salvar"

  std::filesystem::path file_;
  QScrollArea* scroll_ = nullptr;
  std::map<std::string, QCheckBox*> checks_;
  std::map<std::string, QSpinBox*> boxes_;
};

// Registers the menu item "Configurações da Nota".
void registerNfConfig();

}  // namespace vexo::fiscal
