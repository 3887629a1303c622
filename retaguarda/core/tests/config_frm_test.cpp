// The back office's settings window offscreen, over a scratch
// configuration file and a fresh station database.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>
#include <QToolButton>

#include "retaguarda/core/back_office_profile.h"
#include "shared/data/testing/data_module_fixture.h"
#include "shared/widgets/config_frm.h"
#include "shared/config/secret.h"
#include "shared/log/audit_log.h"
#include "base/text/decimal.h"
#include "shared/testing/recording_prompt.h"

using namespace vexo;
using namespace vexo::retaguarda;
using ui::Answer;
using widgets::TConfigFrm;

namespace {

// Each test runs over the test data module and a settings file written as the start-up writes it.
// The helpers read files back from the scratch folder, and prompt records every box and hands out
// the queued answers in order.
class ConfigFrmTest : public vexo::testing::DataModuleFixture {
 protected:
  ConfigFrmTest() : DataModuleFixture(vexo::testing::testDataModule(), program()) {}
  void SetUp() override {
    DataModuleFixture::SetUp();
    CreateIniFile(program());  // as the start-up leaves it
  }
  // The raw text of the file, so a test can check formatting and key order and not only values.
  QString ini() const { return dir.read("VexoPostoConfig.ini"); }
  QString bemafi() const { return dir.read("Bemafi32.ini"); }
  // The same file parsed, for reading keys by section.
  Config config() const { return Config(dir.text() + "/VexoPostoConfig.ini"); }
  // Only the file name of auditLogPath is kept, and the file is read from the scratch folder.
  QString log() const { return dir.read(QFileInfo(auditLogPath(program())).fileName()); }
  // Saves through "Salvar" with the answer given.
  void save(TConfigFrm& window, Answer answer) {
    // The answer is queued before the click so the confirmation box raised by Salvar finds it.
    prompt.answers.push_back(answer);
    window.SalvarBtn->click();
  }
  db::Value stored(const QString& sql) { return dm.IBTransaction1().scalar(sql); }
  // The tax rows' navigator button with this text.
  static QToolButton* navigatorButton(TConfigFrm& window, const QString& text) {
    // Returns the first navigator button whose text matches, or nullptr when none does.
    for (auto* b : window.Navigator->findChildren<QToolButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
};

// A save with nothing changed must leave the settings file identical, text for text. Only
// Bemafi32.ini is written, holding the printer port.
TEST_F(ConfigFrmTest, SavingUnchangedWritesOnlyThePrinterLibrarysPort) {
  const QString before = ini();
  TConfigFrm window(dm, {settingsPolicy()});
  window.show();
  EXPECT_EQ(window.ComboBox1->currentText(), "Bematech MP20Fi2") << "the file's defaults show";
  EXPECT_EQ(window.Password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(window.Password->text(), "bluefinch");
  save(window, Answer::Yes);
  EXPECT_EQ(prompt.boxes.back().text, "Deseja Salvar as Configurações?");
  EXPECT_FALSE(window.isVisible());
  // Comparing the whole text, not just the values, also shows that nothing was reordered or
  // reformatted.
  EXPECT_EQ(ini(), before);
  EXPECT_EQ(bemafi(), "[Sistema]\nPorta=COM1\n");

  // No closes without writing; Cancel keeps the window open.
  TConfigFrm other(dm, {settingsPolicy()});
  other.show();
  // A real change, so that the No and Cancel answers are tested against something that could have
  // been written.
  other.ComboBox2->setCurrentIndex(4);
  // Cancel leaves the window open. No then closes it, and the file is still unchanged.
  save(other, Answer::Cancel);
  EXPECT_TRUE(other.isVisible());
  save(other, Answer::No);
  EXPECT_FALSE(other.isVisible());
  EXPECT_EQ(ini(), before);
}

// Each case makes one change and saves. The file must then differ from the snapshot taken before
// that case in exactly one key, and the key must hold the expected text.
TEST_F(ConfigFrmTest, WritesOnlyTheChangedKeysInTheirOwnForms) {
  struct Case {
    const char* name;
    std::function<void(TConfigFrm&)> change;
    QString section, key, value;
    // The port expected in Bemafi32.ini after the save.
    QString bemafiPort;  // empty: the file is not written
  } cases[] = {
      // each change stays for the cases after it
      {"port of the FI II", [](TConfigFrm& w) { w.ComboBox2->setCurrentIndex(2); }, "ECF", "COM", "3", "COM3"},
      {"a check box", [](TConfigFrm& w) { w.UsaECF->setChecked(true); }, "ECF", "UsaECF", "1", "COM3"},
      {"a text", [](TConfigFrm& w) { w.MsgP->setText("Volte sempre"); }, "ECF", "MsgP", "Volte sempre", "COM3"},
      {"the drawer choice", [](TConfigFrm& w) { w.GavetaTodas->setChecked(true); }, "ECF", "GavetaVenda", "1", "COM3"},
      {"the user", [](TConfigFrm& w) { w.UserName->setText("POSTO"); }, "IBDB", "UserName", "POSTO", "COM3"},
      {"the monitor's log", [](TConfigFrm& w) { w.EnableLogFile->setChecked(true); }, "MONITORIA", "EnableLogFile", "1",
       "COM3"},
      {"another model", [](TConfigFrm& w) { w.ComboBox1->setCurrentIndex(3); }, "ECF", "TipoECF", "3", ""},
  };
  // Bemafi32.ini is deleted before each case, so the final check shows whether this save wrote it
  // again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(dir.text() + "/Bemafi32.ini");
    const auto before = config();
    // The snapshot is taken as "section/key=value" strings, so a changed value counts as a
    // different entry.
    QStringList keysBefore;
    for (const auto& section : before.profile().sections())
      for (const auto& key : before.profile().keys(section))
        keysBefore << QString::fromStdString(section + "/" + key + "=" + before.profile().readString(section, key, ""));
    TConfigFrm window(dm, {settingsPolicy()});
    window.show();
    c.change(window);
    save(window, Answer::Yes);
    auto after = config();
    EXPECT_EQ(after.readString(c.section, c.key, "?"), c.value);
    // Counts the entries after the save that are missing from the snapshot. For the first case
    // only ECF/COM=3 is new, which gives 1.
    int differences = 0;
    for (const auto& section : after.profile().sections())
      for (const auto& key : after.profile().keys(section))
        differences += !keysBefore.contains(
            QString::fromStdString(section + "/" + key + "=" + after.profile().readString(section, key, "")));
    EXPECT_EQ(differences, 1) << "only the changed key is written";
    // The port COM3 from the first case carries through the later cases. After the model change no
    // port file is expected.
    EXPECT_EQ(bemafi(), c.bemafiPort.isEmpty() ? QString() : "[Sistema]\nPorta=" + c.bemafiPort + "\n");
  }
}

// The Local and Remoto choices switch ServerName on and off. A saved remote setup writes the
// server, the folder, the path and a protected password.
TEST_F(ConfigFrmTest, DatabaseTabRules) {
  {
    TConfigFrm window(dm, {settingsPolicy()});
    window.show();
    EXPECT_TRUE(window.Local->isChecked()) << "the file says local";
    EXPECT_FALSE(window.ServerName->isEnabled());
    window.Remoto->setChecked(true);
    EXPECT_TRUE(window.ServerName->isEnabled());
    window.Local->setChecked(true);
    EXPECT_FALSE(window.ServerName->isEnabled());
    window.Remoto->setChecked(true);
    EXPECT_TRUE(window.ServerName->isEnabled());
    window.ServerName->setText("servidor");
    window.DatabasePath->setText("/dados/posto/VexoPosto.IB");
    window.Password->setText("nova senha");
    save(window, Answer::Yes);
  }
  Config c = config();
  EXPECT_EQ(c.readString("IBDB", "IbServerName", "?"), "servidor");
  // The folder is derived from the path typed: "/dados/posto/VexoPosto.IB" gives "/dados/posto".
  EXPECT_EQ(c.readString("IBDB", "IbDBDir", "?"), "/dados/posto");
  EXPECT_EQ(c.readString("IBDB", "IbDBPath", "?"), "/dados/posto/VexoPosto.IB");
  const QString text = ini();
  // Compares where the two keys start in the raw text, so IbDBDir must come before IbDBPath.
  EXPECT_LT(text.indexOf("\nIbDBDir="), text.indexOf("\nIbDBPath=")) << "the folder is written first";
  const QString password = c.readString("IBDB", "Password", "");
  // The password is stored in protected form. It reads back as typed, and the plain text appears
  // nowhere in the file.
  EXPECT_TRUE(config::isProtected(password));
  EXPECT_EQ(config::revealSecret(password), "nova senha");
  EXPECT_FALSE(text.contains("nova senha"));

  {
    TConfigFrm window(dm, {settingsPolicy()});
    window.show();
    EXPECT_EQ(window.ServerName->text(), "servidor");
    window.Local->setChecked(true);
    save(window, Answer::Yes);
  }
  // Going back to Local writes the server name as a single blank, not as an empty value.
  EXPECT_TRUE(ini().contains("\nIbServerName= \n")) << "one blank";
  EXPECT_EQ(config().readString("IBDB", "IbDBDir", "?"), "/dados/posto") << "the path did not change";
}

// Cancel asks first. No keeps the draft text, and Yes reloads the fields from the file.
TEST_F(ConfigFrmTest, CancelReloadsTheFields) {
  TConfigFrm window(dm, {settingsPolicy()});
  window.show();
  window.MsgP->setText("rascunho");
  prompt.answers = {Answer::No};
  window.CancelarBtn->click();
  EXPECT_EQ(window.MsgP->text(), "rascunho");
  prompt.answers = {Answer::Yes};
  window.CancelarBtn->click();
  EXPECT_EQ(prompt.boxes.back().text, "Deseja Cancelar as Configurações?");
  EXPECT_NE(window.MsgP->text(), "rascunho");
}

// The tax grid stays locked until the warning is answered Yes. Rows entered after that are stored
// by the window's save, and the dataset stays open after the window closes.
TEST_F(ConfigFrmTest, TaxGridUnlocksOnlyOnYesAndIsStoredWithTheSave) {
  TConfigFrm window(dm, {settingsPolicy()});
  window.show();
  data::Dataset* tax = window.DstTribECF();
  EXPECT_TRUE(tax->isActive()) << "opened when the window shows";
  EXPECT_FALSE(window.taxGridUnlocked());
  prompt.answers = {Answer::No};
  window.AlteraIncluirTributos1Click();
  EXPECT_EQ(prompt.boxes.back().icon, ui::Icon::Warning);
  EXPECT_TRUE(prompt.boxes.back().text.startsWith("Atenção!\nOs tributos fiscais"));
  EXPECT_FALSE(window.taxGridUnlocked());
  prompt.answers = {Answer::Yes};
  window.AlteraIncluirTributos1Click();
  EXPECT_TRUE(window.taxGridUnlocked());

  tax->append();
  window.TribNome->setText("T17");
  window.TribValor->setText("17,00");
  save(window, Answer::Yes);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(tax->hasPendingUpdates());
  EXPECT_TRUE(tax->isActive()) << "stays open after the window";
  // The rate typed as "17,00" is found stored as 17.
  EXPECT_EQ(stored("select count(*) from TRIBECF where NOME = 'T17' and VALORTRIB = 17").toInt(), 1);
}

// The edit is dropped both when Salvar is answered No and when the title bar's close is answered
// No. Afterwards no edit or pending update is left, and the data module can commit.
TEST_F(ConfigFrmTest, ClosingWithoutSavingDropsTheTaxEdits) {
  auto* tax = dm.dataset("DstTribECF");
  for (bool titleBar : {false, true}) {
    TConfigFrm window(dm, {settingsPolicy()});
    window.show();
    tax->append();
    tax->setField("NOME", "T99");
    if (!titleBar) {
      save(window, Answer::No);
    } else {
      prompt.answers.push_back(Answer::No);
      window.close();  // the title bar's close asks too
    }
    EXPECT_FALSE(tax->isEditing());
    EXPECT_FALSE(tax->hasPendingUpdates());
    EXPECT_TRUE(dm.CanCommit()) << "nothing left holding off full commits";
  }
  // A later save applies nothing of it.
  TConfigFrm window(dm, {settingsPolicy()});
  window.show();
  save(window, Answer::Yes);
  // A later save with Yes must not carry over the dropped row.
  EXPECT_EQ(stored("select count(*) from TRIBECF where NOME = 'T99'").toInt(), 0);
}

// The tax rows as the operator enters them: the navigator's buttons and the
// two entries typed key by key, several rows in a row, then "Salvar".
TEST_F(ConfigFrmTest, TaxRatesTypedByKeysAreStoredAsTyped) {
  // Rows are entered through the navigator and typed key by key, the way an operator types them.
  // All rows are checked only after the single save at the end.
  TConfigFrm window(dm, {settingsPolicy()});
  window.show();
  prompt.answers = {Answer::Yes};
  window.AlteraIncluirTributos1Click();
  auto button = [&window](const QString& text) { return navigatorButton(window, text); };
  struct Row {
    const char *name, *keys, *shown;
    int hundredths;  // the rate the operator meant, by hand
  } rows[] = {{"T17", "17", "17,00", 1700}, {"T55", "5,5", "5,50", 550}, {"T12", "12,75", "12,75", 1275}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    button("Inserir")->click();
    window.TribNome->setFocus();
    QTest::keyClicks(window.TribNome, r.name);
    window.TribValor->setFocus();
    window.TribValor->selectAll();
    QTest::keyClicks(window.TribValor, r.keys);
    // The entry holds the raw keys until Gravar formats them.
    EXPECT_EQ(window.TribValor->text(), QString(r.keys)) << "the entry keeps what is typed";
    button("Gravar")->click();
    EXPECT_EQ(window.TribValor->text(), QString(r.shown));
  }
  save(window, Answer::Yes);
  EXPECT_FALSE(window.isVisible());
  // The stored rate is multiplied by 100 and cast to integer, so it is compared exactly. For
  // example, 12.75 gives 1275.
  for (const Row& r : rows)
    EXPECT_EQ(
        stored(QString("select cast(VALORTRIB * 100 as integer) from TRIBECF where NOME = '%1'").arg(r.name)).toInt(),
        r.hundredths)
        << r.name;
}

// A rate typed with a point or a comma is the rate typed; one that cannot be
// read is refused with a box and the row waits for its correction; each new
// row shows the code it is stored with.
TEST_F(ConfigFrmTest, ATaxRateWithAPointIsStoredAsTypedAndEachNewRowShowsItsCode) {
  // Rates typed with a point or a comma give the same value. Bad text raises a box and leaves the
  // row in edit, and each new row shows the code it will be stored with.
  TConfigFrm window(dm, {settingsPolicy()});
  window.show();
  prompt.answers = {Answer::Yes};
  window.AlteraIncluirTributos1Click();
  auto button = [&window](const QString& text) { return navigatorButton(window, text); };
  data::Dataset* tax = window.DstTribECF();
  // Reads the generator's current value with an increment of 0, so nothing is used up. The first
  // row is then expected to show that value plus 1.
  const int next = stored("select gen_id(GCODECF, 0) from RDB$DATABASE").toInt() + 1;
  // refused is typed before the good keys: "7,5,0" has two commas, "doze" is not a number, and
  // "100,01" is over 100. A null means the row has no refused entry.
  struct Row {
    const char *name, *keys;
    const char* refused;  // typed first, refused with a box
    int hundredths;       // the rate meant, by hand
  } rows[] = {{"T75", "7.5", nullptr, 750},
              {"T76", "7,5", "7,5,0", 750},
              {"T12", "12.25", "doze", 1225},
              {"T10", "100", "100,01", 10000}};
  QMap<QString, int> codes;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    button("Inserir")->click();
    codes[r.name] = tax->field("CODECF").toInt();
    // codes.size() counts rows entered so far, so the first row expects next and the second
    // expects next + 1.
    EXPECT_EQ(codes[r.name], next + int(codes.size()) - 1) << "the code it will be stored with";
    // The grid's first column on the current row must show the same code.
    EXPECT_EQ(window.DBGrid1->model()->index(tax->currentRow(), 0).data().toString(), QString::number(codes[r.name]));
    window.TribNome->setFocus();
    QTest::keyClicks(window.TribNome, r.name);
    if (r.refused) {
      window.TribValor->setFocus();
      window.TribValor->selectAll();
      QTest::keyClicks(window.TribValor, r.refused);
      // The box count is taken before Gravar, so exactly one box must belong to this refusal.
      const size_t before = prompt.boxes.size();
      button("Gravar")->click();
      ASSERT_EQ(prompt.boxes.size(), before + 1);
      EXPECT_EQ(prompt.boxes.back().text,
                QString("O Valor do tributo \"%1\" não é um percentual válido.\nDigite um percentual de 0 a 100, com "
                        "até duas casas decimais, por exemplo 7,50 ou 7.5.")
                    .arg(r.refused));
      EXPECT_TRUE(tax->isEditing()) << "the row waits for its correction";
    }
    window.TribValor->setFocus();
    window.TribValor->selectAll();
    QTest::keyClicks(window.TribValor, r.keys);
    button("Gravar")->click();
    EXPECT_FALSE(tax->isEditing());
    // The expected text is built from the hundredths, with the cents padded to two digits. 750
    // gives "7" + "," + "50", and 10000 gives "100,00".
    EXPECT_EQ(window.TribValor->text(),
              QString::number(r.hundredths / 100) + "," + QString::number(r.hundredths % 100).rightJustified(2, '0'));
  }
  save(window, Answer::Yes);
  EXPECT_FALSE(window.isVisible());
  // Name, rate and code are checked together as "hundredths|code", for example "750|" followed by
  // that row's code.
  for (const Row& r : rows)
    EXPECT_EQ(stored(QString("select cast(VALORTRIB * 100 as integer) || '|' || CODECF from TRIBECF where NOME = '%1'")
                         .arg(r.name))
                  .toString(),
              QString::number(r.hundredths) + "|" + QString::number(codes[r.name]))
        << r.name;
}

// Excluir asks first (No by default): No keeps the row, Yes drops it with
// the save.
TEST_F(ConfigFrmTest, ExcluirATaxRowAsksFirst) {
  TConfigFrm window(dm, {settingsPolicy()});
  window.show();
  prompt.answers = {Answer::Yes};
  window.AlteraIncluirTributos1Click();
  data::Dataset* tax = window.DstTribECF();
  // Relies on the rows NN and II already in TRIBECF.
  ASSERT_TRUE(tax->locate("NOME", "NN"));
  const size_t before = prompt.boxes.size();
  // No answer is queued, so the box falls back to its default, and the row is kept.
  navigatorButton(window, "Excluir")->click();  // no answer: the default
  ASSERT_EQ(prompt.boxes.size(), before + 1);
  EXPECT_TRUE(prompt.boxes.back().question);
  EXPECT_TRUE(prompt.boxes.back().text.startsWith("Tem Certeza que deseja Excluir o tributo \"NN\"?"));
  EXPECT_TRUE(tax->locate("NOME", "NN")) << "No keeps it";
  prompt.answers = {Answer::Yes};
  navigatorButton(window, "Excluir")->click();
  EXPECT_FALSE(tax->locate("NOME", "NN"));
  save(window, Answer::Yes);
  // Only the deleted row is gone after the save. II is still there.
  EXPECT_EQ(stored("select count(*) from TRIBECF where NOME = 'NN'").toInt(), 0);
  EXPECT_EQ(stored("select count(*) from TRIBECF where NOME = 'II'").toInt(), 1);
}

// The title bar's close asks whether to save, and the answer decides:
// Cancel keeps the window and the tax rows being entered, Yes stores them
// with the rest.
TEST_F(ConfigFrmTest, TheTitleBarsCloseKeepsTheTaxRowsOnCancelAndStoresThemOnYes) {
  // Two rows are posted and a third is left in Insert. The close must keep all three on Cancel and
  // store all three on Yes, together with the message text.
  TConfigFrm window(dm, {settingsPolicy()});
  window.show();
  auto* tax = window.DstTribECF();
  for (const char* name : {"T07", "T25"}) {
    tax->append();
    tax->setField("NOME", name);
    tax->setField("VALORTRIB", vexo::Decimal::parse("7.5").value());
    tax->post();
  }
  tax->append();
  tax->setField("NOME", "T30");  // still being entered
  window.MsgP->setText("Volte sempre");

  // Cancel leaves the window open, and the unposted row T30 stays in edit with the pending
  // updates.
  prompt.answers = {Answer::Cancel};
  window.close();
  EXPECT_TRUE(window.isVisible()) << "Cancel keeps the window open";
  EXPECT_TRUE(tax->isEditing()) << "and the row being entered";
  EXPECT_TRUE(tax->hasPendingUpdates());

  // Yes saves the settings and all three rows, including T30, which was never posted.
  prompt.answers = {Answer::Yes};
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(prompt.boxes.back().text, "Deseja Salvar as Configurações?");
  EXPECT_EQ(config().readString("ECF", "MsgP", "?"), "Volte sempre");
  EXPECT_EQ(stored("select count(*) from TRIBECF where NOME in ('T07', 'T25', 'T30')").toInt(), 3);
}

// A row the table cannot hold makes the save fail. The window stays open with an error box and a
// log entry, and the row is kept pending until it is corrected.
TEST_F(ConfigFrmTest, FailedSaveSaysSoAndStaysOpen) {
  TConfigFrm window(dm, {settingsPolicy()});
  window.show();
  auto* tax = window.DstTribECF();
  tax->append();
  tax->setField("NOME", "NOME LONGO DEMAIS");  // the column holds 10 characters
  tax->post();
  save(window, Answer::Yes);
  EXPECT_TRUE(window.isVisible());
  // The confirmation box comes first, so the error must be at least the second box.
  ASSERT_GE(prompt.boxes.size(), 2u);
  EXPECT_EQ(prompt.boxes.back().title, "Atenção :: Erro");
  EXPECT_TRUE(prompt.boxes.back().text.startsWith("Não foi possível salvar as Configurações.\n"));
  EXPECT_TRUE(
      log().contains("Erro :: Falha ao Salvar as Configurações (Procedure ConfigFrm.Save)\n"
                     "                  - Msg  :: "));
  EXPECT_TRUE(tax->hasPendingUpdates()) << "kept for a correction";
  EXPECT_EQ(stored("select count(*) from TRIBECF where CODECF > 4").toInt(), 0);

  // After the name is shortened, the same pending row saves, and the window closes.
  tax->edit();
  tax->setField("NOME", "T12");
  tax->post();
  save(window, Answer::Yes);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(stored("select count(*) from TRIBECF where NOME = 'T12'").toInt(), 1);
}

// The path is set inside the scratch folder. IbDBDir is then expected to be that path's folder.
TEST_F(ConfigFrmTest, AChangedValueOfAMissingKeyIsWritten) {
  // The back office alone never writes IbDBPath: a path typed in the window must still stick.
  ASSERT_FALSE(config().keyExists("IBDB", "IbDBPath"));
  TConfigFrm window(dm, {settingsPolicy()});
  window.show();
  window.DatabasePath->setText(dir.text() + "/Outro/Posto.IB");
  save(window, Answer::Yes);
  EXPECT_EQ(config().readString("IBDB", "IbDBPath", "?"), dir.text() + "/Outro/Posto.IB");
  EXPECT_EQ(config().readString("IBDB", "IbDBDir", "?"), dir.text() + "/Outro");
}

// A file that is there but cannot be read: the window says so, logs why, and
// a save writes nothing over it until the file is read again.
TEST_F(ConfigFrmTest, AnUnreadableFileIsSaidAndNeverOverwritten) {
  // The file is moved aside and a folder is made under its name, so reading fails whatever the
  // permissions.
  const QString path = dir.text() + "/VexoPostoConfig.ini";
  const QString before = ini();
  ASSERT_TRUE(QFile::rename(path, path + ".kept"));
  ASSERT_TRUE(QDir().mkdir(path));  // no file that can be read, for root too
  // Clears the earlier boxes, so the last box is the one from loading the settings.
  prompt.boxes.clear();
  TConfigFrm window(dm, {settingsPolicy()});
  window.show();
  EXPECT_TRUE(window.fileUnread());
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().title, "Atenção :: Erro");
  const QString reason = "Não foi possível ler o arquivo de Configurações\n" + path +
                         "\nVerifique se ele existe e se este usuário pode lê-lo (grupo vexoposto).";
  EXPECT_EQ(prompt.boxes.back().text, reason + "\n\nOs valores na tela não são os do arquivo e não serão gravados.");
  EXPECT_TRUE(
      log().contains("Erro :: Falha ao Ler as Configurações (Procedure ConfigFrm.LoadDefaultIniVars)\n"
                     "                  - Msg  :: Arquivo de Configurações não lido: " +
                     path + "\n                  - Causa:: " + QString(reason).replace('\n', ' ') + "\n"))
      << log().toStdString();

  window.UserName->setText("MARIA");
  // The save is refused. The window stays open, and the folder standing in the file's place is not
  // replaced.
  save(window, Answer::Yes);
  EXPECT_TRUE(window.isVisible()) << "nothing saved: the window stays open";
  EXPECT_EQ(prompt.boxes.back().text, "As Configurações não foram gravadas.\n" + reason +
                                          "\nDepois, use \"Cancelar\" para ler o arquivo de novo.");
  EXPECT_TRUE(QFileInfo(path).isDir()) << "nothing written in its place";

  // Readable again: "Cancelar" reads it, and a save writes what changed.
  ASSERT_TRUE(QDir().rmdir(path));
  ASSERT_TRUE(QFile::rename(path + ".kept", path));
  prompt.answers.push_back(Answer::Yes);
  // With the file back, Cancel answered Yes reads it again, so the fields show the file's values
  // and fileUnread clears.
  window.CancelarBtn->click();
  EXPECT_FALSE(window.fileUnread());
  EXPECT_EQ(window.Password->text(), "bluefinch") << "the file's values, not the window's";
  // The failed save left the original text untouched.
  EXPECT_EQ(ini(), before);
  window.UserName->setText("MARIA");
  save(window, Answer::Yes);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(config().readString("IBDB", "UserName", "?"), "MARIA");
}

}  // namespace
