/*
 * Writes one SINTEGRA file from a RowSource. run() opens an Output, a QSaveFile on the target, and
 * hands every line that SintegraRecords builds to Output::handle through a callback. It then calls
 * records(), which builds records 10 and 11, then each record type whose test passes, then record
 * 90. Between types, process() tests the atomic cancel flag. Only a Done outcome calls
 * Finaliza_SIntegra and commits the save file; any other outcome, or any exception, discards it.
 * totals_ is reset at the start of each run and gathers the counts of every record type.
 */
#include "retaguarda/fiscal/sintegra/sintegra_run.h"

#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

#include "platform/sintegra/records.h"
#include "shared/log/audit_log.h"
#include "base/text/format.h"
#include "shared/ui/error_message.h"
#include "base/clock/clock.h"

namespace vexo::fiscal {
namespace {

// Timestamp for the start, end and interruption lines of the log, read from the shared clock.
QString now() { return text::formatDateTime(clock().now(), u"dd/mm/yyyy hh:nn:ss"); }
QString type(int record) { return QString::number(record); }

}  // namespace

// The output file: built lines go to a temporary file beside the target,
// which replaces the target on commit.
class SintegraRun::Output {
 public:
  Output(const QString& target, const Log& log) : file_(target), log_(log) {
    // With the fallback off, QSaveFile fails to open instead of writing straight into the target
    // when it cannot make its temporary file, so the target is never half overwritten.
    file_.setDirectWriteFallback(false);
    // The throw reaches the catch in run(), which logs the failure and returns Failed.
    if (!file_.open(QIODevice::WriteOnly)) throw FileError(FileError::Write, file_);
  }

  // A line of a builder: an error line is logged and refused; any other is
  // appended with CR LF.
  bool handle(const QString& line) {
    // Error lines are tested before empty ones; returning false tells the builder that the line
    // was not written.
    if (vexo::sintegra::isErrorLine(line)) {
      log_(vexo::sintegra::errorMessage(line), LogColour::Red);
      return false;
    }
    // An empty line writes nothing and does not count as the file being created.
    if (line.isEmpty()) return false;
    // The "created" line is logged once, on the first line really written.
    if (!created_) {
      log_("Arquivo de saída criado: " + file_.fileName(), LogColour::Green);
      created_ = true;
    }
    // Qt turns characters outside Latin-1 into '?' here, so the file holds one byte per character.
    const QByteArray bytes = line.toLatin1();
    // A short write of the line or of its CR LF throws, and run() then discards the temporary
    // file.
    if (file_.write(bytes) != bytes.size() || file_.write("\r\n", 2) != 2) throw FileError(FileError::Write, file_);
    return true;
  }

  void commit() {
    // The existing target is reported in red because the commit below replaces it.
    if (QFileInfo::exists(file_.fileName()))
      log_("Arquivo de saída existente excluído: " + file_.fileName(), LogColour::Red);
    if (!file_.commit()) throw FileError(FileError::Write, file_);
  }
  // After cancelWriting no commit can replace the target, and QSaveFile drops its temporary file
  // when it is destroyed.
  void discard() { file_.cancelWriting(); }

 private:
  QSaveFile file_;
  // Points at the run's log_, which outlives the Output that run() holds in a local unique_ptr.
  const Log& log_;
  bool created_ = false;
};

namespace {
// A read-only transaction at concurrency isolation, so every query of the run sees the same
// committed state.
db::TransactionOptions snapshot() {
  db::TransactionOptions options = db::TransactionOptions::concurrency();
  options.readOnly = true;
  return options;
}
}  // namespace

SnapshotRows::SnapshotRows(const db::ConnectionParams& params)
    : attachment_(db::Attachment::connect(params)), transaction_(attachment_, snapshot()) {}

// Commits the read-only transaction, then closes the connection; exceptions are swallowed because
// a destructor must not throw.
SnapshotRows::~SnapshotRows() {
  try {
    transaction_.commit();
    attachment_.close();
  } catch (const std::exception&) {
    // Only read: nothing is lost with the connection.
  }
}

std::vector<db::Row> SnapshotRows::rows(const QString& sql, const db::Params& params) {
  return transaction_.select(sql, params);
}

void SnapshotRows::forEach(const QString& sql, const db::Params& params,
                           const std::function<void(const db::Row&)>& take) {
  eachRowOf(transaction_, sql, params, take);
}

SintegraRun::SintegraRun(RowSource& rows, SintegraOptions options, QString target, Log log)
    : rows_(rows), options_(std::move(options)), target_(std::move(target)), log_(std::move(log)) {}

// onStep is called even when a cancel is pending; true means the run must stop and the
// interruption is already logged.
bool SintegraRun::process() {
  if (onStep) onStep();
  if (!cancelled_) return false;
  log_("Geração de arquivo interrompida pelo usuário em " + now(), LogColour::Red);
  return true;
}

// The success line appears only when something was written. The failure line uses the failed count
// and the routine's error text; record 60 has its own prefix.
void SintegraRun::logType(int record, const RecordCounts& counts, bool ok, const QString& errors) {
  if (counts.written > 0)
    log_(QString::number(counts.written) + " Registro(s) tipo " + type(record) + " gerado(s) com sucesso.",
         LogColour::Green);
  if (!ok)
    log_(QString::number(counts.failed) + " Registro(s) tipo " + type(record) + " não gerado(s) por Erro" + "\n" +
             (record == 60 ? " RLog de Erros: " : " Log de Erros: ") + errors,
         LogColour::Red);
  totals_.written += counts.written;
  totals_.failed += counts.failed;
}

// Resetting totals_ lets the same object run again and start from zero.
SintegraRun::Outcome SintegraRun::run() {
  totals_ = {};
  log_("Geração de arquivo magnético do SIntegra iniciada em " + now(), LogColour::Blue);
  // Declared outside the try, so the catch can discard a file that was opened before the failure.
  std::unique_ptr<Output> output;
  try {
    output = std::make_unique<Output>(target_, log_);
    // The callback holds output by reference; it is only used while records lives inside this try.
    SintegraRecords records(rows_, options_, [&](const QString& line) { return output->handle(line); });
    records.onFetch = onFetch;
    records.onRecord = onRecord;
    // The builder polls the atomic flag, so cancel() from another thread is seen while a record
    // type is still being built.
    records.cancelled = [this] { return cancelled_.load(); };
    records.onWarning = [this](const QString& message) { log_(message, LogColour::Red); };
    vexo::sintegra::Inicia_SIntegra();
    const Outcome outcome = this->records(records);
    // On Cancelled or Failed the temporary file is dropped and Finaliza_SIntegra is not called.
    if (outcome != Outcome::Done) {
      output->discard();
      log_("O arquivo de saída não foi alterado: " + target_, LogColour::Red);
      return outcome;
    }
    vexo::sintegra::Finaliza_SIntegra();
    output->commit();
  } catch (const std::exception& error) {
    if (output) output->discard();
    const ui::ErrorText text = ui::errorText(error);
    WriteErrorLog("Falha na geração do SIntegra: " + target_, text.cause);
    log_(text.message +
             "\nErro durante a geração: arquivo incompleto descartado; o arquivo de "
             "saída não foi alterado: " +
             target_,
         LogColour::Red);
    return Outcome::Failed;
  }
  // The totals are logged only when they are nonzero.
  if (totals_.written > 0)
    log_(QString::number(totals_.written) + " Registro(s) gerado(s) com sucesso.", LogColour::Blue);
  if (totals_.failed > 0)
    log_(QString::number(totals_.failed) + " Registro(s) não gerado(s) por Erro.", LogColour::Blue);
  log_("Geração de arquivo magnético do SIntegra concluída em " + now(), LogColour::Blue);
  return Outcome::Done;
}

// Why a file without its record 10, 11 or 90 is not written, and what to
// correct where.
QString SintegraRun::refusal(int record, SintegraRecords& records) const {
  // There are three endings: no informant row at all, an informant with no detectable problem, or
  // the list of each problem with its field caption.
  QString text = "O arquivo SINTEGRA não foi gerado: sem o registro tipo " + type(record) +
                 " a Secretaria da Fazenda recusa o arquivo inteiro.";
  if (records.informant().size() == 0)
    return text + "\nCadastre o informante em Cadastro :: Informante do SIntegra e gere o arquivo de novo.";
  const std::vector<InformantProblem> problems = informantProblems(records.informant());
  if (problems.empty()) return text + "\nGere o arquivo de novo; se o erro voltar, informe o suporte.";
  text += "\nCorrija em Cadastro :: Informante do SIntegra e gere o arquivo de novo:";
  for (const InformantProblem& p : problems) text += "\n - " + p.caption + " " + p.message;
  return text;
}

// Records 10 and 11 come first and cannot be skipped: a failure of either returns Failed before
// any other record is built.
SintegraRun::Outcome SintegraRun::records(SintegraRecords& records) {
  // Records 10 and 11: one each. The file cannot go without either.
  for (int record : {10, 11}) {
    QString errors;
    const bool ok = record == 10 ? records.sRegistro10(errors) : records.sRegistro11(errors);
    if (ok) log_("1 Registro tipo " + type(record) + " gerado com sucesso.", LogColour::Green);
    else
      log_("Erro durante criação do Registro tipo " + type(record) + ".\n Log de Erros: \n" + errors, LogColour::Red);
    (ok ? totals_.written : totals_.failed) += 1;
    if (!ok) {
      log_(refusal(record, records), LogColour::Red);
      return Outcome::Failed;
    }
    if (process()) return Outcome::Cancelled;
  }

  using Routine = bool (SintegraRecords::*)(QString&, RecordCounts&);
  // With a null inventory option, record 74 is skipped.
  const bool withInventory = !options_.inventory.isNull();
  // Each entry pairs a record number with its member routine and a test. The tests run inside the
  // loop, so they read the builder's state at that point.
  const struct {
    int record;
    Routine routine;
    std::function<bool()> runs;
  } types[] = {
      {50, &SintegraRecords::sRegistro50, [] { return true; }},
      {51, &SintegraRecords::sRegistro51, [&] { return records.ipiTaxpayer(); }},
      {53, &SintegraRecords::sRegistro53, [&] { return records.taxSubstitute(); }},
      {54, &SintegraRecords::sRegistro54, [] { return true; }},
      {55, &SintegraRecords::sRegistro55, [&] { return records.taxSubstitute(); }},
      {60, &SintegraRecords::sRegistro60, [] { return true; }},
      {70, &SintegraRecords::sRegistro70, [] { return true; }},
      {74, &SintegraRecords::sRegistro74, [&] { return withInventory; }},
      {75, &SintegraRecords::sRegistro75, [&] { return records.productRecords(); }},
  };
  for (const auto& t : types) {
    if (!t.runs()) continue;
    QString errors;
    RecordCounts counts;
    // Calls the member routine through its pointer on this builder; it fills both the error text
    // and the counts.
    const bool ok = (records.*t.routine)(errors, counts);
    logType(t.record, counts, ok, errors);
    if (process()) return Outcome::Cancelled;
  }

  // Record 90 comes after every other type, and like records 10 and 11 a failure refuses the whole
  // file.
  const bool ok = records.sRegistro90();
  log_(ok ? "1 Registro(s) tipo 90 gerado(s) com sucesso." : "Erro durante criação do Registro tipo 90",
       ok ? LogColour::Green : LogColour::Red);
  (ok ? totals_.written : totals_.failed) += 1;
  if (!ok) {
    log_(refusal(90, records), LogColour::Red);
    return Outcome::Failed;
  }
  // The last cancel test: a cancel asked during record 90 still leaves the target unchanged.
  return process() ? Outcome::Cancelled : Outcome::Done;
}

}  // namespace vexo::fiscal
