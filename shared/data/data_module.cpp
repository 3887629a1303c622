/*
 * TDM1 holds one database attachment, a writing transaction and a read-only read-committed reader,
 * and points every dataset it makes at both. The life-cycle methods that windows call route their
 * writes through writeChange. writeChange takes a savepoint where needed, runs the change and an
 * optional hook, then commits by rule: a full commit when no dataset is editing, otherwise a
 * retaining one. After a full end, the open datasets are marked stale and a queued catchUp reads
 * them again. With a DatabaseLink, runLinked reconnects and moveTo carries the transactions and
 * datasets to the new attachment. HandleBtn, flagsFor and DefSenderDtsStateChange keep the host's
 * buttons and status bar in step with a dataset's state.
 */
#include "shared/data/data_module.h"

#include <ibase.h>  // iberror.h needs its types
#include <iberror.h>

#include <QRegularExpression>

#include "shared/data/changed_elsewhere.h"
#include "shared/data/grid_column.h"
#include "shared/db/error.h"
#include "shared/log/audit_log.h"
#include "shared/ui/prompt.h"
#include "base/clock/clock.h"
#include "shared/util/methods.h"
#include "shared/ui/error_message.h"

namespace vexo::data {
namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

using ui::kErrorTitle;

// A generator name built from a field name must be a plain identifier.
bool plainIdentifier(const QString& name) {
  // The name is a letter followed by up to 62 letters, digits, "_" or "$", 63 characters at most.
  // For example, "GCODIGO" passes and a name with a space or quote fails. It is concatenated into
  // SQL in AfterInsert.
  static const QRegularExpression plain("^[A-Za-z][A-Za-z0-9_$]{0,62}$");
  return plain.match(name).hasMatch();
}

// The clerk sees text; erro and msg go only to the error log.
void refusal(const QString& text, const QString& erro, const QString& msg) {
  ui::prompt().message(kErrorTitle, text, Icon::Information);
  WriteErrorLog(erro, msg);
}

// Only a DbError flagged as a lost connection counts; any other exception is false.
bool lostConnection(const std::exception& error) {
  const auto* dbError = dynamic_cast<const db::DbError*>(&error);
  return dbError && dbError->isConnectionLost();
}

}  // namespace

// Alterar and Cancelar share EditCancel, the one child operation that both starts and drops an
// edit.
QString operationOf(Command command) {
  switch (command) {
    case Command::New:
      return "New";
    case Command::Save:
      return "Save";
    case Command::Alterar:
    case Command::Cancelar:
      return "EditCancel";
    case Command::Del:
      return "Del";
    case Command::Consulta:
      return "Consulta";
    case Command::Gerar:
      return "Gerar";
    case Command::Imprimir:
      return "Imprimir";
    case Command::Limpar:
      return "Limpar";
    case Command::Atualizar:
      break;
  }
  return {};
}

// The datasets are made before any connection, so their transactions stay null until
// connectDatabase sets them.
TDM1::TDM1(DataModuleSetup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
  setObjectName("DM1");
  defineDatasets(setup_.datasets);
}

// disconnectDatabase logs a failure instead of throwing, so the destructor does not throw from it.
TDM1::~TDM1() { disconnectDatabase(); }

// ---------------------------------------------------------------- connection

void TDM1::connectDatabase(const db::ConnectionParams& params) {
  // An earlier connection is torn down first, so no dataset keeps transactions on the old
  // attachment.
  disconnectDatabase();
  database_ = db::Attachment::connect(params);
  params_ = params;
  // The writing transaction takes the setup's options. The reader is read-committed and read-only.
  transaction_ = std::make_unique<db::Transaction>(database_, setup_.writing);
  auto reading = db::TransactionOptions::readCommitted();
  reading.readOnly = true;
  reader_ = std::make_unique<db::Transaction>(database_, reading);
  for (Dataset* d : all_) {
    d->setTransaction(transaction_.get());
    d->setReadTransaction(reader_.get());
  }
  setAnswering(true);
}

// Also the end of the program: a connection lost before it is let go with
// a line in the log, never an exception.
void TDM1::disconnectDatabase() {
  // The link goes first, so nothing reconnects while the module is being torn down.
  link_.reset();
  closeAllDatasets();
  stale_.clear();
  for (Dataset* d : all_) {  // their prepared statements go before the connection
    d->setTransaction(nullptr);
    d->setReadTransaction(nullptr);
  }
  try {
    // The reader is rolled back before the writer. When either throws, the attachment is abandoned
    // and the exception stops here.
    for (auto* t : {reader_.get(), transaction_.get()})
      if (t) t->rollback();
  } catch (const std::exception& error) {
    // The server undoes a lost connection's work by itself.
    WriteErrorLog("Falha ao encerrar a conexão com a Base de Dados (DM1)", QString::fromUtf8(error.what()));
    database_.abandon();
  }
  reader_.reset();
  transaction_.reset();
  database_.close();
  setAnswering(false);
}

// The reconnect factory keeps its own copy of params_ with the given timeout. connectDatabase must
// have run first so that params_ and database_ are set.
void TDM1::linkConnection(db::LinkOptions options, int reconnectTimeoutSeconds) {
  db::ConnectionParams params = params_;
  params.connectTimeoutSeconds = reconnectTimeoutSeconds;
  link_ = std::make_unique<db::DatabaseLink>(
      database_, [params] { return db::Attachment::connect(params); }, options);
}

void TDM1::runLinked(const db::DatabaseLink::Work& work) {
  // A run within a run (a box's event loop inside one) is part of it.
  if (!link_ || linkedRun_) return work(database_, false);
  linkedRun_ = true;
  // Done clears linkedRun_ on every exit, including when the work throws.
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{linkedRun_};
  link_->run([&](const db::Attachment& database, bool again) {
    // The link handed over another attachment, so the module moves to it before the work runs
    // there.
    if (database.state() != database_.state()) moveTo(database);
    work(database, again);
  });
}

// The link dropped the old connection (every handle on it is closed, so
// nothing goes over it): the same transaction objects, which the windows
// and datasets hold, start on the new one. A row being edited, or changes
// waiting to be applied, stay as they were typed: such a dataset keeps the
// rows it holds and reads them again once its edit ends.
void TDM1::moveTo(const db::Attachment& database) {
  DatasetList kept, reopened;
  // A dataset that is editing or has pending updates is kept with its rows; every other open
  // dataset is closed and reopened.
  for (Dataset* d : opened_) (d->isEditing() || d->hasPendingUpdates() ? kept : reopened) << d;
  // OpenIBArray below overwrites last_ with the reopened list, so the caller's list is put back at
  // the end.
  const DatasetList last = last_;
  // The current row's key is recorded before the close, so SetRecPosIBArray can return to it.
  GetRecPosIBArray(reopened);
  database_ = database;
  *transaction_ = db::Transaction(database_, transaction_->options());
  *reader_ = db::Transaction(database_, reader_->options());
  for (Dataset* d : all_) {  // their statements were prepared on the old one
    d->setTransaction(transaction_.get());
    d->setReadTransaction(reader_.get());
    if (kept.contains(d)) d->forgetCursor();
    else d->close();
  }
  // Kept datasets become stale and are read again by OpenIBArray or catchUp.
  stale_ = kept;
  OpenIBArray(reopened);
  SetRecPosIBArray(reopened);
  last_ = last;
}

db::Transaction& TDM1::IBTransaction1() {
  if (!transaction_) throw db::DbError("Base de Dados não conectada");
  return *transaction_;
}

db::Transaction& TDM1::readTransaction() {
  if (!reader_) throw db::DbError("Base de Dados não conectada");
  return *reader_;
}

// Without a link, a closed attachment hides every button (empty flags) and shows a box when the
// setup asks for one. An open attachment is pinged.
bool TDM1::IBConectado() {
  if (link_) return linkAnswers();
  if (!database_.isOpen()) {
    setAnswering(false);
    if (setup_.tellsLostConnection) {
      HandleBtn({});
      ui::prompt().message("Atenção",
                           "Banco de dados indisponível, conexão com o banco de dados perdida...\n"
                           "Este programa não funcionará corretamente, e deve ser fechado.\n\n"
                           "Verifique o Servidor e as coneões de rede e tente abrir o programa novamente...",
                           Icon::Error);
    }
    return false;
  }
  const bool answers = database_.ping();
  setAnswering(answers);
  return answers;
}

// A look through the link: a connection found lost is made again at once
// when the server answers, and the module moves to it (runLinked).
bool TDM1::linkAnswers() {
  try {
    runLinked([](const db::Attachment& database, bool) {
      if (!database.ping()) throw db::DbError("o servidor de banco de dados não responde", 0, {isc_network_error});
    });
    if (!transaction_->isActive()) transaction_->start();  // ended by a write that met the loss
    setAnswering(true);
    return true;
  } catch (const std::exception& error) {
    setAnswering(false);
    tellLostConnection(error);
    return false;
  }
}

// connectionChanged fires once for each change of state, never for a repeat of the same one.
void TDM1::setAnswering(bool answering) {
  if (answering_ == answering) return;
  answering_ = answering;
  emit connectionChanged(answering);
}

// The loss is always logged; the box is shown only when setup_.tellsLostConnection is set.
void TDM1::tellLostConnection(const std::exception& error) {
  WriteErrorLog("Conexão com a Base de Dados perdida (DM1)", ui::errorText(error).cause);
  if (!setup_.tellsLostConnection) return;
  ui::prompt().message("Atenção",
                       "A conexão com a Base de Dados foi perdida.\n"
                       "O que foi digitado continua na tela. Verifique a rede e o servidor de banco de dados e "
                       "repita o comando: o programa volta a se conectar sozinho assim que o servidor responder.",
                       Icon::Error);
}

// CanCommit is false while any dataset is editing. commitByRule and rollbackByRule then use their
// retaining forms.
bool TDM1::CanCommit() const {
  for (const Dataset* d : all_)
    if (d->isEditing()) return false;
  return true;
}

// ------------------------------------------------------------------ registry

void TDM1::OpenIBArray(const DatasetList& datasets) {
  // Without a connection nothing opens. The list becomes last_, which CanCloseFrm closes when a
  // window gives no list of its own.
  if (!IBConectado()) return;
  last_ = datasets;
  for (Dataset* d : datasets) {
    if (!opened_.contains(d)) opened_.append(d);
    if (!d->isActive()) {
      // Only an inactive dataset gets a tag and is opened. An active one is brought up to date
      // when it was marked stale.
      d->tag += 1;
      stale_.removeAll(d);
      d->open();
    } else if (stale_.contains(d)) {
      bringUpToDate(d);
    }
  }
}

// The dataset is closed once its tag falls to zero or below, and the tag is clamped at zero.
void TDM1::CloseIBArray(const DatasetList& datasets) {
  for (Dataset* d : datasets) {
    opened_.removeAll(d);
    stale_.removeAll(d);
    if (d->isActive()) {
      d->tag -= 1;
      if (d->tag <= 0) {
        d->tag = 0;
        d->close();
      }
    }
  }
}

// recPos_ keeps the first column of each dataset's current row, in list order. It holds 0 when the
// dataset is inactive, empty or unreadable. SetRecPosIBArray pairs its entries by index, so both
// must get the same list.
void TDM1::GetRecPosIBArray(const DatasetList& datasets) {
  recPos_.clear();
  for (Dataset* d : datasets) {
    std::int64_t key = 0;
    try {
      if (d->isActive() && !d->isEmpty() && !d->columns().empty())
        key = d->fieldAt(d->currentRow(), d->columns().front().name).toInt64();
    } catch (const db::DbError&) {
      key = 0;
    }
    recPos_.push_back(key);
    d->tag = 0;
  }
}

void TDM1::SetRecPosIBArray(const DatasetList& datasets) {
  for (int i = 0; i < datasets.size() && i < int(recPos_.size()); ++i) {
    Dataset* d = datasets[i];
    if (!d->isActive() || d->columns().empty()) continue;
    // When the key is not found, for example when the row is gone or 0 was recorded, the cursor
    // goes to the first row.
    if (!d->locate(d->columns().front().name, db::Value(recPos_[i]))) d->first();
  }
}

void TDM1::closeAllDatasets() {
  for (Dataset* d : all_) d->close();
}

// --------------------------------------------------------------- commit rule

// The main window's refresh: ends the transaction fully and reopens the
// registered datasets on the rows they showed.
void TDM1::endAndReopen(bool commit) {
  reopenRegistered([&] {
    if (commit) transaction_->commit();
    else transaction_->rollback();
    transaction_->start();
  });
}

// The method works on a copy of the registered list, records positions, runs between, closes
// everything and reopens. The stale list is cleared because every dataset is read afresh.
void TDM1::reopenRegistered(const std::function<void()>& between) {
  const DatasetList registered = opened_;
  GetRecPosIBArray(registered);
  between();
  closeAllDatasets();
  stale_.clear();
  OpenIBArray(registered);
  SetRecPosIBArray(registered);
}

// Every open dataset becomes stale. catchUpPosted_ lets only one queued catchUp wait, however many
// ends happen before the event loop runs.
void TDM1::endTransaction(bool commit) {
  if (commit) transaction_->commit();
  else transaction_->rollback();
  transaction_->start();
  for (Dataset* d : opened_)
    if (!stale_.contains(d)) stale_.append(d);
  if (stale_.isEmpty() || catchUpPosted_) return;
  catchUpPosted_ = true;
  QMetaObject::invokeMethod(this, &TDM1::catchUp, Qt::QueuedConnection);
}

// A list not read to its end rereads only its current row. Editing datasets and those with pending
// updates are taken off the stale list without being read.
void TDM1::bringUpToDate(Dataset* d) {
  stale_.removeAll(d);
  if (!d->isActive() || d->isEditing() || d->hasPendingUpdates()) return;
  if (d->canFetchMore()) d->refreshCurrentRow();
  else d->refresh();  // a list read to its end: its rows may have come or gone
}

void TDM1::catchUp() {
  catchUpPosted_ = false;
  // The call does nothing when the disconnect has since removed the transaction.
  if (stale_.isEmpty() || !transaction_) return;
  try {
    while (!stale_.isEmpty()) bringUpToDate(stale_.front());
  } catch (const std::exception& error) {
    stale_.clear();
    showError(error);
  }
  // The first dataset of the last opened list sets the buttons and status.
  if (!last_.isEmpty() && last_.front()->isActive()) DefSenderDtsStateChange(last_.front());
}

void TDM1::commitByRule() {
  if (CanCommit()) endTransaction(true);
  else transaction_->commitRetaining();
}

void TDM1::rollbackByRule() {
  if (CanCommit()) endTransaction(false);
  else transaction_->rollbackRetaining();
}

// Atualizar rolls back, it does not commit, before reopening the registered datasets on their
// rows.
void TDM1::Atualizar() {
  if (!IBConectado()) return;
  endAndReopen(false);
  for (Dataset* d : opened_) DefSenderDtsStateChange(d);
}

// Over a link, a lost connection only marks the module as not answering and tells the clerk. A
// RecordChanged error gets the changed-elsewhere box; every other error gets the general report.
void TDM1::showError(const std::exception& error) {
  // Over a link the next command makes the connection again.
  if (link_ && lostConnection(error)) {
    setAnswering(false);
    tellLostConnection(error);
    return;
  }
  if (dynamic_cast<const RecordChanged*>(&error)) return tellChangedElsewhere(error);
  ui::reportError("Falha na gravação ou leitura de registros (DM1)", error);
}

bool TDM1::writeChange(Dataset* dataset, const std::function<void()>& change, const WriteHook& afterWrite,
                       const FailureReport& failed) {
  // Snapshots of the dataset, and of any held detail with pending rows, let a failure give back
  // everything that was typed.
  auto before = dataset->snapshot();
  // The rows that wait for this owner are written with it, and come back with it.
  std::vector<std::pair<Dataset*, Dataset::Snapshot>> held;
  for (Dataset* d : heldDetailsOf(dataset))
    if (d->hasPendingUpdates()) held.emplace_back(d, d->snapshot());
  try {
    // One statement alone needs no savepoint: the server undoes a failing
    // statement by itself.
    std::optional<db::Savepoint> savepoint;
    if (afterWrite || dataset->hasPendingUpdates() || !held.empty()) savepoint.emplace(*transaction_);
    // writing_ keeps the afterPost handler of held details from starting a nested write during
    // change.
    writing_ = true;
    dataset->setWritesGuarded(true);  // this savepoint undoes the whole change
    change();
    dataset->setWritesGuarded(false);
    if (afterWrite) afterWrite(*transaction_);
    writing_ = false;
    if (savepoint) savepoint->release();
  } catch (const std::exception& error) {
    writing_ = false;
    dataset->setWritesGuarded(false);
    // The savepoint has undone the database side; the dataset gets back the
    // edit (or the row) it had, so nothing typed is lost.
    dataset->restore(before);
    for (auto& [d, snapshot] : held) {
      d->setWritesGuarded(false);
      d->restore(snapshot);
    }
    // Saved again, the edit goes knowingly over the other station's change.
    if (const auto* changed = dynamic_cast<const RecordChanged*>(&error)) dataset->takeChangeFromElsewhere(*changed);
    // failed returns true when it has reported the error itself, and then showError is skipped.
    if (!failed || !failed(error)) showError(error);
    return false;
  }
  // A commit failure is shown but does not restore the snapshots; the change stays applied in the
  // dataset.
  try {
    commitByRule();
  } catch (const std::exception& error) {
    showError(error);
    return false;
  }
  return true;
}

void TDM1::tellChangedElsewhere(const std::exception& error) {
  // The method is reached only from showError, after its dynamic_cast matched RecordChanged.
  const auto& changed = static_cast<const RecordChanged&>(error);
  QStringList theirs;
  for (const RecordChanged::Change& c : changed.changes()) theirs << c.field + ": " + displayText(c.theirs);
  WriteErrorLog("Registro alterado por outra estação depois de lido (DM1)",
                theirs.isEmpty() ? "(nenhum campo visível mudou)" : theirs.join("; "));
  ui::prompt().message("Atenção",
                       changedElsewhereText("este registro", changed.stamp(), theirs,
                                            "Confira e clique em SALVAR para gravar por cima, ou em CANCELAR para "
                                            "ficar com os valores da outra estação."),
                       Icon::Warning);
}

void TDM1::stampAuditColumns(Dataset* dataset) {
  const QDateTime now = clock().now();
  // DATAHORA is set only on insert. ULTATUAL is set on every save, and it is the stamp that
  // stampAsReadSql later compares.
  if (dataset->state() == DatasetState::Insert && dataset->hasField("DATAHORA")) dataset->setField("DATAHORA", now);
  if (dataset->hasField("ULTATUAL")) dataset->setField("ULTATUAL", now);
  if (dataset->hasField("ULTATUALCODSETORUSER")) dataset->setField("ULTATUALCODSETORUSER", CurrentUserCode);
  if (dataset->hasField("ULTATUALCODSETOR")) dataset->setField("ULTATUALCODSETOR", CurrentSectorCode);
}

// ------------------------------------------------------ rows held with owner

void TDM1::holdWithOwner(Dataset* detail) {
  // A posted detail row is written at once unless it waits for its owner, a write is already
  // running, or nothing is pending.
  detail->setHeldWithMaster(true);
  // A row posted by moving off it is written like one saved.
  connect(detail, &Dataset::afterPost, this, [this, detail] {
    if (writing_ || detail->waitsForMaster() || !detail->hasPendingUpdates()) return;
    writeChange(detail, [detail] { detail->applyUpdates(); }, {});
  });
}

std::vector<Dataset*> TDM1::heldDetailsOf(const Dataset* owner) const {
  std::vector<Dataset*> out;
  for (Dataset* d : all_)
    if (d->heldWithMaster() && d->master() == owner) out.push_back(d);
  return out;
}

// In the owner's save, after its row is written: its waiting rows get its
// stored key and are written in the same unit.
bool TDM1::writeHeldRows(Dataset* owner) {
  bool wrote = false;
  for (Dataset* d : heldDetailsOf(owner)) {
    if (!d->hasPendingUpdates()) continue;
    d->takeMasterKey();
    d->setWritesGuarded(true);
    d->applyUpdates();
    d->setWritesGuarded(false);
    wrote = true;
  }
  return wrote;
}

// The edit and the cached rows of every held detail are dropped along with the owner's edit.
void TDM1::forgetHeldRows(Dataset* owner) {
  for (Dataset* d : heldDetailsOf(owner)) {
    if (d->isEditing()) d->cancel();
    d->cancelUpdates();
  }
}

// The method returns false when the detail is not editing. A detail that waits for its owner is
// posted to memory only; any other is posted and applied in one writeChange.
bool TDM1::PostDetail(Dataset* detail) {
  if (!detail->isEditing()) return false;
  stampAuditColumns(detail);
  if (detail->waitsForMaster()) {
    detail->post();  // waits in memory for the owner's save
    return true;
  }
  return writeChange(detail,
                     [detail] {
                       detail->post();
                       detail->applyUpdates();
                     },
                     {});
}

// Only a browsed detail with a row can be deleted.
bool TDM1::DeleteDetail(Dataset* detail) {
  if (detail->state() != DatasetState::Browse || detail->isEmpty()) return false;
  if (detail->waitsForMaster()) {
    detail->remove();  // a row never written is simply forgotten
    return true;
  }
  return writeChange(detail,
                     [detail] {
                       detail->remove();
                       detail->applyUpdates();
                     },
                     {});
}

// ---------------------------------------------------------------- life cycle

bool TDM1::NewSave(Dataset* dataset, const WriteHook& afterWrite, const FailureReport& failed) {
  ui::BusyCursor busy;
  bool result = false;
  // From Browse, append starts an insert and returns true without writing anything.
  if (dataset->state() == DatasetState::Browse) {
    dataset->append();
    result = true;
  } else if (dataset->isEditing()) {
    stampAuditColumns(dataset);
    bool heldRows = false;
    result = writeChange(
        dataset,
        [this, dataset, &heldRows] {
          dataset->post();
          dataset->applyUpdates();
          heldRows = writeHeldRows(dataset);
        },
        afterWrite, failed);
    // The write returned its row as stored, and nothing else in the unit
    // wrote: the current row, all that the catch-up would read again of a
    // list not read to its end, is up to date.
    if (result && !afterWrite && !heldRows && dataset->canFetchMore()) stale_.removeAll(dataset);
    if (result) WriteLog("Att  :: Inserção de Registro (Procedure DM1.NewSave - " + dataset->name() + ")", true);
  } else {
    // The dataset is neither browsing nor editing, so it is inactive.
    refusal("Impossível Inserir Registro: Base de Dados não acessível.\nFeche o programa e tente novamente...",
            "Falha ao tentar Inserir Registro (Procedure DM1.NewSave - " + dataset->name() + ")",
            "Impossível inserir registro #13 Base de Dados não acessível.");
  }
  DefSenderDtsStateChange(dataset);
  return result;
}

// The dataset's edit is cancelled inside the change, and write stores the document through the
// hook in the same savepoint, returning its key. A failing hook restores the edit.
bool TDM1::SaveDocument(Dataset* dataset, const DocumentWrite& write, const FailureReport& failed) {
  ui::BusyCursor busy;
  if (!dataset->isEditing()) {
    refusal("Impossível Inserir Registro: Base de Dados não acessível.\nFeche o programa e tente novamente...",
            "Falha ao tentar Inserir Registro (Procedure DM1.SaveDocument - " + dataset->name() + ")",
            "Impossível inserir registro #13 Base de Dados não acessível.");
    return false;
  }
  std::int64_t key = 0;
  const bool result = writeChange(
      dataset, [dataset] { dataset->cancel(); }, [&](db::Transaction& t) { key = write(t); }, failed);
  if (result) {
    WriteLog("Att  :: Inserção de Registro (Procedure DM1.SaveDocument - " + dataset->name() + ")", true);
    try {
      dataset->refresh();
      // The dataset is refreshed and placed on the key that write returned.
      dataset->locate(dataset->keyField(), key);
      stale_.removeAll(dataset);
    } catch (const std::exception& error) {
      showError(error);  // stored all the same
    }
  }
  DefSenderDtsStateChange(dataset);
  return result;
}

// In Browse the method starts an edit. While editing, it drops the held rows, the edit and the
// cached updates, then rolls back by rule.
bool TDM1::EditCancel(Dataset* dataset) {
  bool result = false;
  if (dataset->state() == DatasetState::Browse) {
    if (dataset->isEmpty()) {
      ui::prompt().message("Atenção", "Impossível alterar registro: Não há registros a alterar...", Icon::Information);
      WriteErrorLog(
          "Falha na Edição de Registro, Nenhum registro a alterar (Procedure DM1.EditCancel - " + dataset->name() + ")",
          "Não há registros a alterar!");
    } else {
      dataset->edit();
      result = true;
    }
  } else if (dataset->isEditing()) {
    try {
      forgetHeldRows(dataset);
      dataset->cancel();
      dataset->cancelUpdates();
      // The cancel above already ended this dataset's edit, so CanCommit looks only at other
      // datasets.
      rollbackByRule();
      WriteLog("Att  :: Alteração de Registro (Procedure DM1.EditCancel - " + dataset->name() + ")", true);
      result = true;
    } catch (const std::exception& error) {
      // The edit is dropped already, and the server undoes a lost
      // connection's work by itself.
      if (lostConnection(error)) {
        WriteErrorLog(
            "Conexão com a Base de Dados perdida ao cancelar (Procedure DM1.EditCancel - " + dataset->name() + ")",
            ui::errorText(error).cause);
        // A lost connection counts as a successful cancel.
        result = true;
      } else {
        showError(error);
      }
    }
  } else {
    refusal("Impossível realizar alteração: Base de Dados não acessível.\nFeche o programa e tente novamente",
            "Falha na Alteração de Registro (Procedure DM1.EditCancel - " + dataset->name() + ")",
            "Impossível realizar alteração #13 Base de Dados não acessível.");
  }
  DefSenderDtsStateChange(dataset);
  return result;
}

bool TDM1::Del(Dataset* dataset, const WriteHook& afterWrite, const QString& rowName) {
  bool result = false;
  if (dataset->state() != DatasetState::Browse) {
    refusal("Impossível realizar exclusão: Base de Dados não acessível.\nFeche o programa e tente novamente",
            "Falha na Exclusão de Registro (Procedure DM1.Del - " + dataset->name() + ")",
            "Impossível realizar exclusão #13 Base de Dados não acessível.");
  } else if (dataset->isEmpty()) {
    refusal("Impossível excluir registro: Não há registros a excluir...",
            "Falha na Exclusão de Registro, Nenhum registro a alterar (Procedure DM1.Del - " + dataset->name() + ")",
            "Não há registros a excluir!");
  } else {
    // rowName appears under the question after a blank line; the default answer is No.
    const QString named = rowName.isEmpty() ? QString() : "\n\n" + rowName;
    auto answer = ui::prompt().ask("Confirmação",
                                   "Tem Certeza que deseja Excluir?" + named +
                                       "\n\nAtenção: \nA exclusão de um registro é definitiva, e não pode ser "
                                       "revertida, para cancelar a exclusão clique em \"Não\"",
                                   Buttons::YesNo, Answer::No, Icon::Question);
    if (answer == Answer::Yes) {
      result = writeChange(
          dataset,
          [dataset] {
            dataset->remove();
            dataset->applyUpdates();
          },
          afterWrite);
      if (result) WriteLog("Exclusão de Registro (Procedure DM1.Del - " + dataset->name() + ")", true);
    }
  }
  DefSenderDtsStateChange(dataset);
  return result;
}

// Closing proceeds when nothing is being edited. Otherwise it needs a Yes and a successful
// EditCancel.
bool TDM1::mayClose(Dataset* dataset) {
  if (!dataset->isEditing()) return true;
  auto answer = ui::prompt().ask(
      "Atenção", "Deseja Sair Sem Salvar?\n\nAtenção:\nAs informações que ainda não foram salvas serão perdidas...",
      Buttons::YesNo, Answer::No, Icon::Question);
  return answer == Answer::Yes && EditCancel(dataset);
}

// An edit is never dropped without the question, connected or not.
CloseAction TDM1::CanCloseFrm(Dataset* dataset, const DatasetList& own) {
  if (!mayClose(dataset)) return CloseAction::None;
  // An empty own list closes last_, the list that OpenIBArray saw most recently.
  CloseIBArray(own.isEmpty() ? last_ : own);
  DefSenderDtsStateChange(dataset);
  return CloseAction::Free;
}

CloseAction TDM1::CanCloseFrmKeepingDatasets(Dataset* dataset) {
  return mayClose(dataset) ? CloseAction::Free : CloseAction::None;
}

// ------------------------------------------------------- buttons and status

void TDM1::HandleBtn(const ButtonFlags& f) {
  if (!host_) return;
  // Painting is frozen so that all the buttons change together.
  host_->setPaintingFrozen(true);
  QObject* child = host_->activeChild();
  const std::pair<Command, bool> childCommands[] = {
      {Command::New, f.New},           {Command::Save, f.Save},         {Command::Alterar, f.Alterar},
      {Command::Cancelar, f.Cancelar}, {Command::Del, f.Del},           {Command::Consulta, f.Consulta},
      {Command::Gerar, f.Gerar},       {Command::Imprimir, f.Imprimir}, {Command::Limpar, f.Limpar},
  };
  for (auto [command, flag] : childCommands)
    host_->setCommandVisible(command, flag && child && MethodExists(child, operationOf(command)));
  host_->setCommandVisible(Command::Atualizar, f.Atualizar);
  host_->setSeparatorVisible(f.Linha);
  host_->setPaintingFrozen(false);
}

ButtonFlags TDM1::flagsFor(const Dataset& d) {
  // The list must hold exactly eleven values, in the order New, Save, Alterar, Cancelar, Del,
  // Consulta, Gerar, Imprimir, Limpar, Atualizar, Linha.
  auto row = [](std::initializer_list<int> bits) {
    auto b = bits.begin();
    ButtonFlags f;
    for (bool* flag : {&f.New, &f.Save, &f.Alterar, &f.Cancelar, &f.Del, &f.Consulta, &f.Gerar, &f.Imprimir, &f.Limpar,
                       &f.Atualizar, &f.Linha})
      *flag = *b++ != 0;
    return f;
  };
  const bool rows = !d.isEmpty();
  if (!d.isListing()) {
    switch (d.state()) {
      case DatasetState::Inactive:
        return {};
      case DatasetState::Browse:
        // For example, Browse with rows shows everything but Save and Cancelar. An empty Browse
        // shows New, Consulta, Atualizar and Linha.
        return rows ? row({1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1}) : row({1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1});
      case DatasetState::Edit:
      case DatasetState::Insert:
        return row({0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1});
    }
  }
  switch (d.state()) {
    case DatasetState::Inactive:
      // An inactive listing offers Gerar, Limpar and Linha. A listing never shows Atualizar.
      return row({0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1});
    case DatasetState::Browse:
      return rows ? row({1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1}) : row({0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1});
    case DatasetState::Edit:
    case DatasetState::Insert:
      break;
  }
  // Editing or inserting, in either kind, leaves Save, Cancelar and Linha.
  return row({0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1});
}

void TDM1::DefSenderDtsStateChange(Dataset* dataset) {
  HandleBtn(flagsFor(*dataset));
  if (!host_) return;
  switch (dataset->state()) {
    case DatasetState::Browse:
      if (dataset->isEmpty()) {
        host_->setStatusText(0, "Nenhum Registro");
      } else {
        host_->setStatusText(0, "");  // no "Inserindo Registro..." left over from the edit
        host_->setStatusText(1, "Consultando Registros...");
      }
      break;
    case DatasetState::Edit:
      host_->setStatusText(0, "Alterando Registro...");
      break;
    case DatasetState::Insert:
      host_->setStatusText(0, "Inserindo Registro...");
      break;
    case DatasetState::Inactive:
      host_->setStatusText(0, "");
      host_->setStatusText(1, "");
      break;
  }
}

// --------------------------------------------------------------- key preview

void TDM1::AfterInsert(Dataset* dataset) {
  // The preview is the generator "G" plus the first column's name read with an increment of 0,
  // plus 1, plus one per pending insert. For example, a generator at 41 with two inserts pending
  // gives 44. It is 0 when the read fails.
  if (dataset->columns().empty()) return;
  const QString keyField = dataset->columns().front().name;
  std::int64_t preview = 0;
  try {
    const QString generator = "G" + keyField;
    if (transaction_ && plainIdentifier(generator))
      preview = transaction_->scalar("SELECT GEN_ID(" + generator + ", 0) FROM RDB$DATABASE").toInt64() + 1;
    // New rows posted before this one take the next numbers when written.
    for (const Dataset::PendingChange& change : dataset->snapshot().pending)
      if (change.kind == Dataset::PendingChange::Insert) ++preview;
  } catch (const std::exception&) {
    preview = 0;
  }
  dataset->setField(keyField, preview);
  // With a master and at least two columns, the second column takes the master's first-column
  // value, or 0 when that read fails.
  Dataset* master = dataset->master();
  if (master && dataset->columns().size() > 1 && !master->columns().empty()) {
    std::int64_t masterKey = 0;
    try {
      masterKey = master->field(master->columns().front().name).toInt64();
    } catch (const db::DbError&) {
    }
    dataset->setField(dataset->columns()[1].name, masterKey);
  }
}

// ------------------------------------------------------------------ datasets

Dataset* TDM1::makeDataset(const QString& name, const QString& selectSql, const DatasetOptions& options) {
  // The module is the parent of the dataset, whose transactions stay null until the module
  // connects.
  auto* d = new Dataset(name, selectSql, options, this);
  d->setTransaction(transaction_.get());
  d->setReadTransaction(reader_.get());
  // The key preview is hooked only for datasets that are not listings and have previewKey set.
  if (options.previewKey && !options.listing) connect(d, &Dataset::afterInsert, this, [this, d] { AfterInsert(d); });
  all_.push_back(d);
  return d;
}

void TDM1::defineDatasets(const std::vector<DatasetDefinition>& definitions) {
  for (const DatasetDefinition& d : definitions) {
    DatasetOptions options;
    options.table = d.table;
    options.cachedUpdates = d.cached;
    options.previewKey = d.previewKey;
    Dataset* dataset = makeDataset(d.name, d.select, options);
    if (d.heldWithOwner) holdWithOwner(dataset);
  }
}

// Names match without regard to case; the first match wins, and nullptr means none was found.
Dataset* TDM1::dataset(const QString& name) const {
  for (Dataset* d : all_)
    if (d->name().compare(name, Qt::CaseInsensitive) == 0) return d;
  return nullptr;
}

}  // namespace vexo::data
