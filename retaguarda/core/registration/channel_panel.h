#pragma once
// The contact channels of a customer or of a contact person ("Formas de
// Contato"): a grid "Tipo", the value (a blank title) and "Descrição"; the
// buttons NOVO, SALVAR, CANCELAR, ALTERAR and EXCLUIR while the owner is
// edited or inserted; and the action link of the current channel's kind
// (SP_PROC_ACAO: dial, e-mail, open a page), which runs the action.
//
// The channels belong with their owner (TDM1::holdWithOwner): those typed
// for an owner being inserted are written with the owner's save; at other
// times SALVAR and EXCLUIR write and commit at once.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <optional>

#include "shared/data/data_module.h"

namespace vexo::retaguarda {

class ChannelDelegate;

struct ChannelPanelOptions {
  QString title = "Formas de Contato";
  // NOVO fills in the first kind (in name order) and takes the focus to the
  // grid; otherwise the kind stays empty and the focus where it is.
  bool newFillsKind = true;
  // The text for a kind without an action.
  QString noActionText = "Não há Ação associada a este Tipo de Forma de Contato.";
};

class ChannelPanel : public QGroupBox {
  Q_OBJECT
 public:
  // Owner: the customer or contact person; Channels: its held detail;
  // Kinds: the contact kinds in name order (QryTipoFrm).
  ChannelPanel(data::TDM1& dm, data::Dataset* owner, data::Dataset* channels, data::Dataset* kinds,
               ChannelPanelOptions options, QWidget* parent = nullptr);

  QTableView* grid() const { return grid_; }
  QLabel* actionLink() const { return link_; }
  QPushButton* button(const QString& name) const;  // "NOVO", "SALVAR", ...
  data::Dataset* channels() const { return channels_; }

  // Arranges the panel for the owner's state (the window's Abilita).
  void arrange();
  // The owner's Save, first: the channel being edited is taken into its
  // row. False when it cannot be (it stays in edit and the save stops).
  bool postEdited();
  // The owner's EditCancel, first: the channel being edited is cancelled.
  void cancelEdited();
  // Focus to the grid's first row, first column.
  void focusGrid();

 public slots:
  // Runs the current channel's action.
  void ExecutaAcao();
  void Novo();
  void Salvar();
  void Cancelar();
  void Alterar();
  void Excluir();

 signals:
  // Esc on the first column of the grid while the channels browse.
  void leftBackward();
  // Enter on the last column while the owner is edited and the channels
  // browse.
  void leftForward();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The buttons by the channels' state, while the owner is edited
  // (DtsDstCadastroFrmStateChange).
  void showButtons();
  // The action link of the current channel (DstCadastroFrmAfterScroll).
  void showLink();
  std::optional<int> actionOf(const db::Value& kind) const;
  bool ownerEditing() const { return owner_->isEditing(); }
  bool hasChannels() const { return channels_->isActive() && !channels_->isEmpty(); }
  void setEditable(bool editable);

  data::TDM1& dm_;
  data::Dataset* owner_;
  data::Dataset* channels_;
  data::Dataset* kinds_;
  ChannelPanelOptions options_;
  QTableView* grid_;
  ChannelDelegate* delegate_;
  QLabel* link_;
  std::map<QString, QPushButton*> buttons_;
};

}  // namespace vexo::retaguarda
