#pragma once
// TClienteCadFrm, "Cadastro :: Empresa / Pessoa Física": the companies and
// persons (CADASTRO), customers and suppliers. A window without a grid: the
// box at the top is the row's name and, browsing, the search over the names
// of the companies and of their contacts (two result panels, 100 ms after
// the last keystroke). The person kind switches the captions and which
// entries a company alone has; a save warns about wrong documents and
// refuses a document another row of the same kind already has (compared by
// its digits). The relationship history is a list of attendance notes,
// newest first, stored as rich text; a stored history that is not readable
// rich text is shown as plain text and kept as it is until a note is added.
#include <QCheckBox>
#include <QGroupBox>
#include <QTableView>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include "retaguarda/core/registration/channel_panel.h"
#include "retaguarda/core/registration/registration_window.h"
#include "base/text/rtf.h"

namespace vexo::retaguarda {

class TClienteCadFrm : public SearchableRegistrationWindow {
  Q_OBJECT
 public:
  explicit TClienteCadFrm(ChildContext& context, QWidget* parent = nullptr);

  QLineEdit* nameEdit() const { return textEntry("NOME"); }
  QCheckBox* registrationExempt() const { return registrationExempt_; }
  QCheckBox* documentExempt() const { return documentExempt_; }
  QGroupBox* companiesPanel() const { return companiesPanel_; }
  QGroupBox* contactsPanel() const { return contactsPanel_; }
  QTableView* companiesGrid() const { return companiesGrid_; }
  QTableView* contactsGrid() const { return contactsGrid_; }
  data::Dataset* companiesFound() const { return companies_; }
  data::Dataset* contactsFound() const { return contacts_; }
  QTimer* searchTimer() { return &timer_; }
  bool isCompany() const;
  QTextEdit* history() const { return history_; }
  QLineEdit* commentEdit() const { return comment_; }
  QPushButton* addNoteButton() const { return addNote_; }
  ChannelPanel* channelPanel() const { return channels_; }
  QGroupBox* contactsGroup() const { return contactsGroup_; }
  QComboBox* contactList() const { return contactList_; }
  QPushButton* contactsButton() const { return contactsButton_; }

 public slots:
  void Abilita();
  void procsql();
  void Save();
  // Inserts one line of the colour and point size at that line of the history.
  void Add_Log(const QString& text, const QColor& colour, int line, int pointSize);
  // The attendance note: the stamp and the comment on top of the history.
  void AddNote();
  // The current channel's action.
  void ExecutaAcao() { channels_->ExecutaAcao(); }
  // "DETALHES DOS CONTATOS": the contact window over this row, with the
  // captions of its person kind; this window stays disabled meanwhile.
  void OpenContacts();

 signals:
  // A picked contact: the contact window opens on it.
  void contactPicked(qint64 codcont);

 protected:
  bool canEditCancel() override;
  bool canDelete() override;
  bool CamposPreenchidos() override;
  void writeOwnValues() override;
  bool checkBeforeMandatory() override;
  void arrangeExtra(data::DatasetState state) override;
  void beforeEditCancel() override;
  data::DatasetList windowDatasets() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableView* buildResults(QGroupBox*& panel, data::Dataset*& found, const QString& name, const QString& sql,
                           const QString& title);
  void placeExemption(const QString& column, QCheckBox* box);
  void nameChanged();
  void nameEnter();
  void pickCompany(int row);
  void pickContact(int row);
  void showPicked();
  void showName(const QString& name);
  void hideResults();
  void applyPersonKind();
  void stateChosen();
  void registrationExemptToggled(bool on);
  void documentExemptToggled(bool on);
  bool duplicateRefused();
  void buildHistory();
  void buildChannelsAndContacts();
  void fillContactList();
  void showHistory();

  QTimer timer_;
  QGroupBox* companiesPanel_ = nullptr;
  QGroupBox* contactsPanel_ = nullptr;
  QTableView* companiesGrid_ = nullptr;
  QTableView* contactsGrid_ = nullptr;
  data::Dataset* companies_ = nullptr;
  data::Dataset* contacts_ = nullptr;
  QCheckBox* registrationExempt_ = nullptr;
  QCheckBox* documentExempt_ = nullptr;
  QTextEdit* history_ = nullptr;
  QLineEdit* comment_ = nullptr;
  QPushButton* addNote_ = nullptr;
  ChannelPanel* channels_ = nullptr;
  QGroupBox* contactsGroup_ = nullptr;
  QComboBox* contactList_ = nullptr;
  QPushButton* contactsButton_ = nullptr;
  data::Dataset* contactRows_ = nullptr;
  QList<text::RtfParagraph> notes_;
  bool quiet_ = false;  // the name box is filled by the window, not typed
};

}  // namespace vexo::retaguarda
