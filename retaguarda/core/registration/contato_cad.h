#pragma once
// TContatoCadFrm, "Cadastro :: Contato": the contact persons of the customer
// window's current row (CONTATO), with the channels of each (CONTATOFRM).
// Opened only from the customer window, which it leaves disabled while it
// is open; for a natural person the contacts are dependents ("Dependente",
// "Relação"), for a company contacts ("Contato", "Cargo"). The page
// "    Todos    " lists the owner's contact persons while none is edited.
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include "retaguarda/core/registration/channel_panel.h"
#include "retaguarda/core/registration/registration_window.h"

namespace vexo::retaguarda {

class TContatoCadFrm : public RegistrationWindow {
  Q_OBJECT
 public:
  explicit TContatoCadFrm(ChildContext& context, QWidget* parent = nullptr);
  ~TContatoCadFrm() override;

  // The captions of the owner's person kind, and the owner window, which
  // stays disabled until this one is gone.
  void setPersonKind(bool company);
  void setOwnerWindow(QWidget* owner);

  ChannelPanel* channelPanel() const { return channels_; }
  QTableView* allGrid() const { return all_; }
  QWidget* allPage() const { return allPage_; }
  QLineEdit* ownerName(int page) const { return ownerNames_.at(page); }

 public slots:
  void Abilita();
  void ExecutaAcao() { channels_->ExecutaAcao(); }

 protected:
  bool checkBeforeMandatory() override;
  void beforeEditCancel() override;
  void arrangeExtra(data::DatasetState state) override;
  data::DatasetList windowDatasets() const override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildAllPage();
  void showOwner();
  bool cpfRefused();
  bool duplicateRefused();
  void showContactPage();

  ChannelPanel* channels_ = nullptr;
  QTableView* all_ = nullptr;
  QWidget* allPage_ = nullptr;
  QList<QLineEdit*> ownerNames_;
  QList<QLabel*> ownerLabels_;
  data::Dataset* owner_ = nullptr;
  QPointer<QWidget> ownerWindow_;
  bool company_ = true;
};

}  // namespace vexo::retaguarda
