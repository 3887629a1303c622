// Runs of the SINTEGRA file over the fixture station: the file of an empty
// month, the totals of record 90, and the target left as it was by a
// cancelled or failed run. The generation window: a run with its log and
// buttons, Esc or Sair during the run (which goes on its own thread while
// the window answers), the inventory option without an inventory.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/fiscal/sintegra/sintegra_list.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"
#include "retaguarda/fiscal/sintegra/tests/sintegra_fixture.h"
#include "shared/config/config_file.h"
#include "shared/log/audit_log.h"

namespace vexo::fiscal::testing {
namespace {

// Reads the file as Latin-1 and splits it on CR LF. A file that cannot be opened gives an empty
// list, so a missing target counts as zero lines rather than an error. A file not ending in CR LF
// is reported as a non-fatal failure, and the lines are still returned.
QStringList fileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString all = QString::fromLatin1(file.readAll());
  EXPECT_TRUE(all.isEmpty() || all.endsWith("\r\n")) << "every line ends with CR LF";
  QStringList lines = all.split("\r\n");
  // Content that ends in CR LF splits into one empty trailing piece, so "a\r\nb\r\n" would give
  // three entries. Dropping that piece gives ["a","b"]. An empty file splits into [""] and comes
  // back as an empty list.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}
// A failed open is recorded as a fatal failure, and the ASSERT returns only from this void helper.
void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}
// An unopenable file gives empty bytes, so a comparison with the expected old content fails as a
// plain mismatch.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test collects every log line with its colour in `log`, and the record counts of its last
// run in `totals`.
class SintegraRunTest : public SintegraStation {
 protected:
  struct Logged {
    QString text;
    LogColour colour;
  };
  // Opens a transaction and reads rows through it. The run's logger appends to `log`. The totals
  // are taken after the run, and the transaction is committed whatever the outcome.
  SintegraRun::Outcome run(const SintegraOptions& options, const std::function<void(SintegraRun&)>& setUp = {}) {
    db::Transaction t(db);
    TransactionRows rows(t);
    SintegraRun r(rows, options, target, [&](const QString& text, LogColour c) { log.push_back({text, c}); });
    // The hook goes in before r.run(), so anything it installs, such as onRecord, is in place from
    // the first record.
    if (setUp) setUp(r);
    const auto outcome = r.run();
    totals = r.totals();
    t.commit();
    return outcome;
  }
  // Text and colour must both match exactly, so the same text logged in another colour does not
  // count.
  bool logged(const QString& text, LogColour colour) const {
    return std::any_of(log.begin(), log.end(), [&](const Logged& l) { return l.text == text && l.colour == colour; });
  }

  QTemporaryDir dir;
  // `dir` is declared before `target`, so the directory exists when this path is built from it.
  QString target = dir.filePath("sintegra.txt");
  std::vector<Logged> log;
  RecordCounts totals;
};

TEST_F(SintegraRunTest, AnEmptyMonthGivesRecords10_11And90) {
  informant();
  EXPECT_EQ(run(march()), SintegraRun::Outcome::Done);
  const QStringList lines = fileLines(target);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("10") && lines[1].startsWith("11"));
  EXPECT_EQ(lines[2], "90" + QString("12345678000195") + X("110042490114", 14) + X("99" + N(3, 8), 95) + "1");
  EXPECT_TRUE(logged("3 Registro(s) gerado(s) com sucesso.", LogColour::Blue));
  EXPECT_TRUE(logged("1 Registro tipo 10 gerado com sucesso.", LogColour::Green));
  EXPECT_TRUE(logged("Arquivo de saída criado: " + target, LogColour::Green));
  // The completion line carries a time that varies from run to run, so only its prefix is
  // compared.
  EXPECT_TRUE(log.back().text.startsWith("Geração de arquivo magnético do SIntegra concluída em "));
  // With no inventory option and an empty month, no log line may mention type 51.
  for (const Logged& l : log) EXPECT_FALSE(l.text.contains("tipo 51")) << l.text.toStdString();
}

TEST_F(SintegraRunTest, Record90CountsEveryTypeOfTheFile) {
  wholeStation();
  // Giving every order substitution base and value makes a type 53 record appear.
  exec("update PEDIDOS set BASE_ICMS_SUBST = 100, VALOR_ICMS_SUBST = 18");  // a record 53: ten types
  // This older file must be replaced, and its deletion is logged in red (checked below).
  writeFile(target, "an older file\r\n");
  // The inventory option is added here, unlike the empty-month test.
  EXPECT_EQ(run(march(inventory())), SintegraRun::Outcome::Done);
  const QStringList lines = fileLines(target);
  // Ten pairs: the pair 99 goes on a second record 90.
  ASSERT_EQ(lines.size(), 2 + 3 + 2 + 1 + 3 + 1 + 4 + 1 + 2 + 3 + 2);
  const QString informant = "90" + QString("12345678000195") + X("110042490114", 14);
  // The file has 24 lines, so indexes 22 and 23 are its last two lines: the two record 90 lines.
  EXPECT_EQ(lines[22], informant +
                           X("50" + N(3, 8) + "51" + N(2, 8) + "53" + N(1, 8) + "54" + N(3, 8) + "55" + N(1, 8) + "60" +
                                 N(4, 8) + "70" + N(1, 8) + "74" + N(2, 8) + "75" + N(3, 8),
                             95) +
                           "2");
  EXPECT_EQ(lines[23], informant + X("99" + N(24, 8), 95) + "2");
  EXPECT_TRUE(logged("4 Registro(s) tipo 60 gerado(s) com sucesso.", LogColour::Green));
  EXPECT_TRUE(logged("Arquivo de saída existente excluído: " + target, LogColour::Red));
  EXPECT_EQ(totals.written, 24 - 1);
}

TEST_F(SintegraRunTest, ARefusedRecordIsLoggedWithItsFieldsAndTheFileIsStillWritten) {
  informant(0, 0);
  // This note's lines are refused for record 50, yet the run still ends Done.
  outgoingNote("000001234", "2024-03-05 10:00:00", "XX");
  EXPECT_EQ(run(march()), SintegraRun::Outcome::Done);
  const auto refused = std::find_if(log.begin(), log.end(), [](const Logged& l) {
    // Only the prefix is compared, because the refused orders' Cod_Pedidos values follow it.
    return l.text.startsWith("2 Registro(s) tipo 50 não gerado(s) por Erro\n Log de Erros: \n\n    Cod_Pedidos: ");
  });
  ASSERT_NE(refused, log.end());
  EXPECT_EQ(refused->colour, LogColour::Red);
  EXPECT_TRUE(logged("2 Registro(s) tipo 54 gerado(s) com sucesso.", LogColour::Green));
  EXPECT_TRUE(logged("2 Registro(s) não gerado(s) por Erro.", LogColour::Blue));
  // The file still holds records beyond 10, 11 and 90, so refused type 50 lines do not stop the
  // other records from being written.
  EXPECT_EQ(fileLines(target).size(), 2 + 2 + 2 + 1);
}

TEST_F(SintegraRunTest, ACancelledOrFailedRunLeavesThePreviousFile) {
  wholeStation();
  writeFile(target, "the file of last month\r\n");
  EXPECT_EQ(run(march(),
                [](SintegraRun& r) {
                  // Cancels once the run reports record 50. Capturing r by reference holds,
                  // because the hook is only called inside r.run() while r is alive.
                  r.onRecord = [&r](int record, const RecordCounts&) {
                    if (record == 50) r.cancel();
                  };
                }),
            SintegraRun::Outcome::Cancelled);
  EXPECT_EQ(readFile(target), "the file of last month\r\n");
  // The interruption message is the second-to-last entry; the last entry must be red.
  EXPECT_TRUE(log[log.size() - 2].text.startsWith("Geração de arquivo interrompida pelo usuário em "));
  EXPECT_EQ(log.back().colour, LogColour::Red);
  for (const Logged& l : log) EXPECT_FALSE(l.text.contains("tipo 54")) << "the run stopped after record 50";
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sintegra.txt"}) << "no temporary file is left";

  // Clearing the log keeps the second run's checks apart from the cancelled run's lines.
  log.clear();
  {  // a database that fails record 55
    db::Transaction t(db);
    // Dropping the column in its own committed transaction, before run() opens another, makes
    // record 55's query fail during the run.
    t.executeDdl("alter table SINTEGRA_GNRE drop NRO_CONVENIO");
    t.commit();
  }
  EXPECT_EQ(run(march()), SintegraRun::Outcome::Failed);
  EXPECT_EQ(readFile(target), "the file of last month\r\n");
  // Only the last entry is checked, and only for the words about an incomplete file.
  EXPECT_TRUE(log.back().text.contains("arquivo incompleto")) << log.back().text.toStdString();
  EXPECT_EQ(log.back().colour, LogColour::Red);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sintegra.txt"});
}

// A fax of 11 digits, which record 10 cannot hold (and which an informant
// stored before the window refused it may have): no file, the previous one
// as it was, and the log says what to correct where. Without an informant,
// the log says to register it.
TEST_F(SintegraRunTest, ARefusedRecord10StopsTheRunAndSaysWhatToCorrectWhere) {
  wholeStation();
  // The stored value keeps its punctuation. The expected message quotes it exactly as stored.
  exec("update SINTEGRA_INFO set FAX = '(11) 93333-4444'");
  writeFile(target, "the file of last month\r\n");
  EXPECT_EQ(run(march()), SintegraRun::Outcome::Failed);
  EXPECT_EQ(readFile(target), "the file of last month\r\n");
  QStringList texts;
  for (const Logged& l : log) texts << l.text;
  // All entries are joined into one string, so the multi-line correction text can be found
  // whatever way it is split into entries.
  const QString all = texts.join('\n');
  EXPECT_TRUE(all.contains("O arquivo SINTEGRA não foi gerado: sem o registro tipo 10")) << all.toStdString();
  EXPECT_TRUE(
      all.contains("Corrija em Cadastro :: Informante do SIntegra e gere o arquivo de novo:\n"
                   " - FAX: valor maior que o campo \"(11) 93333-4444\" (no máximo 10 dígitos)"))
      << all.toStdString();
  EXPECT_FALSE(all.contains("concluída")) << all.toStdString();
  EXPECT_FALSE(all.contains("tipo 50")) << "nothing after record 10";
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sintegra.txt"});

  // With the informant row gone, the same month fails again, now with a red request to register
  // one.
  exec("delete from SINTEGRA_INFO");
  log.clear();
  EXPECT_EQ(run(march()), SintegraRun::Outcome::Failed);
  EXPECT_EQ(readFile(target), "the file of last month\r\n");
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const Logged& l) {
    return l.text.contains("Cadastre o informante em Cadastro :: Informante do SIntegra") && l.colour == LogColour::Red;
  }));
}

// The tool that writes the file outside the back office ends with a
// failure status, and writes nothing.
TEST_F(SintegraRunTest, TheToolEndsInFailureWhenRecord10IsRefused) {
  informant();
  // Twelve digits, more than record 10 can hold.
  exec("update SINTEGRA_INFO set FAX = '119333344445'");
  // The fixture's connection is closed before a separate process opens the same database file.
  db.close();
  QProcess tool;
  tool.start(QStringLiteral(SINTEGRA_BENCH), {"--database", QString::fromStdString(fresh.file().string()), "--month",
                                              "03/2024", "--out", target, "--embedded"});
  // Waits up to 120 seconds for the tool to end.
  ASSERT_TRUE(tool.waitForFinished(120000));
  const QString err = QString::fromUtf8(tool.readAllStandardError());
  // On a mismatch, the tool's stderr is printed with the failure to show why.
  EXPECT_EQ(tool.exitCode(), 1) << err.toStdString();
  EXPECT_TRUE(err.contains(" - FAX: valor maior que o campo")) << err.toStdString();
  // The target is not even created, because the test wrote no earlier file here.
  EXPECT_FALSE(QFileInfo::exists(target));
}

// ------------------------------------------------------------------ window

// The station's rows, held up before the query that names `when` until the
// test lets them go: a run that stands still where the test wants it.
struct Gate {
  // Matched case-insensitively as a substring of each SQL text. `reached` is released from the
  // run's thread, and `released` is taken there.
  QString when;
  QSemaphore reached, released;
};
class GatedRows : public RowSource {
 public:
  GatedRows(std::unique_ptr<RowSource> rows, Gate& gate) : rows_(std::move(rows)), gate_(gate) {}
  // The first query naming `when` signals `reached`, then blocks for up to 60 s waiting on
  // `released`. `passed_` makes this happen once, so later queries naming the same text go
  // straight through. If the test never releases, the run goes on after the timeout.
  std::vector<db::Row> rows(const QString& sql, const db::Params& params) override {
    if (!passed_ && sql.contains(gate_.when, Qt::CaseInsensitive)) {
      passed_ = true;
      gate_.reached.release();
      gate_.released.tryAcquire(1, 60000);
    }
    return rows_->rows(sql, params);
  }

 private:
  std::unique_ptr<RowSource> rows_;
  Gate& gate_;
  bool passed_ = false;
};

class SintegraWindowTest : public InventoryTest {
 protected:
  // A single informant whose 10-digit fax fits record 10.
  void informant() {
    exec(
        "insert into SINTEGRA_INFO (CGC, INSC_EST, NOME_CONTRIBUINTE, MUNICIPIO, UF, FAX, CEP, "
        "CONTRIBUINTE_IPI, SUBSTITUTO_TRIBUTARIO, ENABLED_SINTEGRA) values ('12345678000195', '110042490114', "
        "'POSTO VEXO LTDA', 'SAO PAULO', 'SP', '1133334444', '01310100', 0, 0, 1)");
  }
  // Each run reads through a new SnapshotRows over the embedded database. The target and March
  // 2024 are filled in, and FormActivate is called before the window is shown.
  std::unique_ptr<TSIntegra_ListFrm> window() {
    auto w = std::make_unique<TSIntegra_ListFrm>(*principal);
    w->setRowsFactory([this] { return std::make_unique<SnapshotRows>(database.embedded()); });
    w->Edit1()->setText(dir.filePath("sintegra.txt"));
    w->DateTimePicker1()->setDate(QDate(2024, 3, 1));
    w->FormActivate();
    w->show();
    return w;
  }
  // The run stops before the query that names `when`.
  void holdAt(TSIntegra_ListFrm& w, const QString& when) {
    // This replaces the window's rows factory, so it must be called before the run is started. All
    // runs of one test share this one gate.
    gate.when = when;
    w.setRowsFactory(
        [this] { return std::make_unique<GatedRows>(std::make_unique<SnapshotRows>(database.embedded()), gate); });
  }
  static bool ended(TSIntegra_ListFrm& w) {
    // Processes events while waiting up to 60 s. True once running() turns false.
    return QTest::qWaitFor([&] { return !w.running(); }, 60000);
  }
  QTemporaryDir dir;
  Gate gate;
};

// "Validador" over a settings file that cannot be read says what to do and
// leaves the cause in the log, instead of doing nothing.
TEST_F(SintegraWindowTest, ValidadorOverAnUnreadableSettingsFileSaysSoAndLogsWhy) {
  auto w = window();
  const QString ini = configFilePath();
  // An existing settings file is moved aside first and restored after the click, before any result
  // is checked.
  if (QFile::exists(ini)) {
    ASSERT_TRUE(QFile::rename(ini, ini + ".kept"));
  }
  // A directory at the settings path makes the path exist while no file can be read from it.
  ASSERT_TRUE(QDir().mkdir(ini));  // there, but no file that can be read
  // Cleared so that back() is the box raised by this click.
  prompt.boxes.clear();
  w->findChild<QAbstractButton*>("BitBtn2")->click();
  ASSERT_TRUE(QDir().rmdir(ini));
  if (QFile::exists(ini + ".kept")) {
    ASSERT_TRUE(QFile::rename(ini + ".kept", ini));
  }
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().title, "Atenção :: Erro");
  EXPECT_TRUE(prompt.boxes.back().text.startsWith("Não foi possível ler o arquivo de Configurações\n" + ini + "\n"))
      << prompt.boxes.back().text.toStdString();
  QFile log(auditLogPath(retaguarda::program()));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // The audit log is read whole and searched for the error entry with its indented message line.
  const QString logged = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(
      logged.contains("Erro :: Falha ao abrir o Validador (Procedure SIntegra_ListFrm.BitBtn2Click)\n"
                      "                  - Msg  :: Não foi possível ler o arquivo de Configurações " +
                      ini))
      << logged.toStdString();
}

TEST_F(SintegraWindowTest, StartsOnThePreviousMonthWithTheDefaultChoices) {
  auto w = std::make_unique<TSIntegra_ListFrm>(*principal);
  const QDate today = clock().now().date();
  // The first day of the month before the clock's date: 2024-03-15 gives 2024-02-01.
  EXPECT_EQ(w->DateTimePicker1()->date(), QDate(today.year(), today.month(), 1).addMonths(-1));
  EXPECT_EQ(w->ComboBox2()->currentIndex(), 2);
  EXPECT_EQ(w->ComboBox3()->currentIndex(), 0);
  EXPECT_FALSE(w->BitBtn4()->isEnabled()) << "nothing to save yet";
  EXPECT_FALSE(w->DBLookupComboBox1()->isEnabled());
}

// The month typed whole, with or without its slash, is the month picked.
TEST_F(SintegraWindowTest, AWholeTypedMonthIsTheMonthPicked) {
  auto w = std::make_unique<TSIntegra_ListFrm>(*principal);
  w->show();
  for (const char* typed : {"03/2024", "032024"}) {
    SCOPED_TRACE(typed);
    QDateEdit* month = w->DateTimePicker1();
    // Set to another date first, so that a typed month left unparsed would show as a mismatch.
    month->setDate(QDate(2020, 1, 1));
    month->setFocus();
    month->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(month, typed);
    EXPECT_EQ(month->date(), QDate(2024, 3, 1));
  }
}

TEST_F(SintegraWindowTest, ARunLogsInColourAndLeavesTheWindowIdle) {
  informant();
  addInventory("2024-02-29 00:00:00");
  auto w = window();
  // With this box ticked and no inventory chosen, the first click is refused by a message box
  // before any run starts.
  w->CheckBox1()->click();
  EXPECT_TRUE(w->DBLookupComboBox1()->isEnabled());
  QTest::mouseClick(w->BitBtn1(), Qt::LeftButton);
  EXPECT_EQ(boxTexts().back().left(60), QString("Você marcou a opção \"Gerar Registro de Inventário\" mas não s"));
  EXPECT_FALSE(w->running());
  EXPECT_FALSE(QFileInfo::exists(w->Edit1()->text())) << "refused before anything is written";
  // Unticked again, so the second click runs without the inventory option.
  w->CheckBox1()->click();

  QTest::mouseClick(w->BitBtn1(), Qt::LeftButton);
  ASSERT_TRUE(ended(*w));
  EXPECT_EQ(fileLines(w->Edit1()->text()).size(), 3);
  EXPECT_TRUE(w->RichEdit1()->toPlainText().contains("3 Registro(s) gerado(s) com sucesso."));
  EXPECT_TRUE(w->BitBtn1()->isEnabled());
  EXPECT_TRUE(w->BitBtn4()->isEnabled());
  EXPECT_TRUE(w->BitBtn6()->isEnabled()) << "the file is there to open";
  EXPECT_FALSE(w->Panel9()->isVisible());
  const QByteArray rtf = logAsRtf(*w->RichEdit1()->document());
  EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.left(40).toStdString();
  EXPECT_TRUE(rtf.contains("\\red0\\green0\\blue255;")) << "its colours go with it";
  EXPECT_TRUE(rtf.contains("Gera\\u231?\\u227?o de arquivo magn\\u233?tico"));
}

// The window says in red what to correct where, and keeps last month's file.
TEST_F(SintegraWindowTest, ARefusedInformantIsShownInRedAndLastMonthsFileStays) {
  informant();
  exec("update SINTEGRA_INFO set FAX = '11933334444'");
  auto w = window();
  writeFile(w->Edit1()->text(), "the file of last month\r\n");
  QTest::mouseClick(w->BitBtn1(), Qt::LeftButton);
  ASSERT_TRUE(ended(*w));
  const QString shown = w->RichEdit1()->toPlainText();
  EXPECT_TRUE(shown.contains(" - FAX: valor maior que o campo \"11933334444\" (no máximo 10 dígitos)"))
      << shown.toStdString();
  EXPECT_FALSE(shown.contains("Registro(s) gerado(s) com sucesso.")) << shown.toStdString();
  // Red appears in the exported colour table, so the refusal lines keep their colour.
  EXPECT_TRUE(logAsRtf(*w->RichEdit1()->document()).contains("\\red255\\green0\\blue0;"));
  EXPECT_EQ(readFile(w->Edit1()->text()), "the file of last month\r\n");
  EXPECT_TRUE(w->BitBtn1()->isEnabled());
  screenshot(w.get(), "sintegra_window_refused");
}

TEST_F(SintegraWindowTest, DuringARunTheWindowAnswersAndEscStopsIt) {
  informant();
  auto w = window();
  writeFile(w->Edit1()->text(), "the file of last month\r\n");
  // The run is held before the first query naming sintegra_r60, after record 10 has been logged.
  holdAt(*w, "sintegra_r60");
  QTest::mouseClick(w->BitBtn1(), Qt::LeftButton);
  // Waits until the run's thread has reached the gate, so the checks below see a run in progress.
  ASSERT_TRUE(gate.reached.tryAcquire(1, 60000)) << "the run never reached record 60";
  // The run stands still on its thread; the window goes on showing it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->Label5()->text().contains("registro 60"); }, 60000))
      << w->Label5()->text().toStdString();
  EXPECT_TRUE(w->RichEdit1()->toPlainText().contains("1 Registro tipo 10 gerado com sucesso."));
  EXPECT_TRUE(w->Panel9()->isVisible());
  EXPECT_GT(w->ProgressBar1()->value(), 0);
  EXPECT_FALSE(w->BitBtn1()->isEnabled());
  EXPECT_TRUE(w->BitBtn5()->isEnabled()) << "Sair stays at hand";
  screenshot(w.get(), "sintegra_window_running");

  // Esc is sent while the run is held, and only then is the gate released. The cancel is in place
  // before the run goes on, so the run stops at its next check instead of finishing.
  QTest::keyClick(w->RichEdit1(), Qt::Key_Escape);
  gate.released.release();
  ASSERT_TRUE(ended(*w));
  EXPECT_TRUE(w->RichEdit1()->toPlainText().contains("Geração de arquivo interrompida pelo usuário em "));
  EXPECT_FALSE(w->RichEdit1()->toPlainText().contains("Registro(s) gerado(s) com sucesso."));
  EXPECT_EQ(readFile(w->Edit1()->text()), "the file of last month\r\n");
  EXPECT_TRUE(w->isVisible()) << "Esc stops the run, not the window";
  EXPECT_TRUE(w->BitBtn1()->isEnabled());
  EXPECT_FALSE(w->Panel9()->isVisible());
}

TEST_F(SintegraWindowTest, SairDuringARunStopsItAndThenClosesTheWindow) {
  informant();
  auto w = window();
  writeFile(w->Edit1()->text(), "the file of last month\r\n");
  // Holds the run at the first query naming pedidos.
  holdAt(*w, "pedidos");
  QTest::mouseClick(w->BitBtn1(), Qt::LeftButton);
  ASSERT_TRUE(gate.reached.tryAcquire(1, 60000));
  // Sair is clicked while the run is held. The window must stay open until the run has stopped.
  QTest::mouseClick(w->BitBtn5(), Qt::LeftButton);
  EXPECT_TRUE(w->isVisible()) << "it closes once the run has stopped";
  gate.released.release();
  ASSERT_TRUE(ended(*w));
  // After the run ends, the window closes by itself; the test waits up to 60 s for that.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 60000));
  EXPECT_EQ(readFile(w->Edit1()->text()), "the file of last month\r\n");
}

}  // namespace
}  // namespace vexo::fiscal::testing
