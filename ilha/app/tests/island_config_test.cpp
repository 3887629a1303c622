// The island's settings window offscreen: the back office's window with the
// island's tabs, keys and rules.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "ilha/app/tests/island_fixture.h"
#include "ilha/island_profile.h"
#include "platform/os/ini_profile.h"
#include "shared/widgets/config_frm.h"
#include "shared/log/audit_log.h"
#include "platform/testing/screenshot.h"

using namespace vexo;
using namespace vexo::ilha;
using ui::Answer;
using widgets::TConfigFrm;

namespace {

// Fixture whose helpers read and edit the island's settings file through the text the fixture's
// ini() gives, so each test can check the file line by line as well as through config().
class IslandConfig : public vexo::ilha::testing::IslandFixture {
 protected:
  QString bemafi() const { return dir.read("Bemafi32.ini"); }
  // The answer is queued before the click, so it is already waiting when the save asks its
  // question; each call queues one answer for one click.
  void save(TConfigFrm& window, Answer answer) {
    prompt.answers.push_back(answer);
    window.SalvarBtn->click();
  }
  // Removes the key's line from its section, as if it had never been written.
  void removeKey(const QString& section, const QString& key) {
    // The section is taken from each header line, so "[OS]" sets current to "OS". The section is
    // compared without case, while the key must start its line followed by "=", so removing
    // "Moeda" leaves a key such as "MoedaX".
    QStringList lines = ini().split('\n');
    QString current;
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i].startsWith('[')) current = lines[i].mid(1).chopped(1);
      // The index steps back after a removal, so the line that moved into slot i is checked on the
      // next turn.
      if (current.compare(section, Qt::CaseInsensitive) == 0 && lines[i].startsWith(key + "=")) lines.removeAt(i--);
    }
    // The whole file is rewritten from the kept lines, joined by '\n' again.
    QFile file(dir.text() + "/VexoPostoConfig.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n').toUtf8());
  }
  // The file's entries as they stand, blanks included.
  std::vector<os::IniEntry> entries() const {
    std::vector<os::IniEntry> all;
    std::string section;
    for (const QString& line : ini().split('\n')) {
      if (line.startsWith('[')) section = line.mid(1).chopped(1).toStdString();
      // Only a '=' after at least one character makes an entry: header lines, lines without '='
      // and lines starting with '=' are skipped. The value keeps its spaces, so "IbServerName= "
      // gives the value " ".
      const int eq = line.indexOf('=');
      if (!line.startsWith('[') && eq > 0)
        all.push_back({section, line.left(eq).toStdString(), line.mid(eq + 1).toStdString()});
    }
    return all;
  }
};

TEST_F(IslandConfig, ShowsTheIslandsTabsAndFields) {
  TConfigFrm window(dm, {ilha::settingsPolicy(), true});
  window.show();
  QStringList tabs;
  for (int i = 0; i < window.Tabs->count(); ++i) tabs << window.Tabs->tabText(i);
  EXPECT_EQ(tabs, QStringList({"Impressora Fiscal  ", "Base de Dados", "Arquivo de Ajuda"}));
  EXPECT_FALSE(window.UsaECF->isVisibleTo(&window));
  EXPECT_EQ(window.Password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(window.Password->text(), "bluefinch");
  EXPECT_EQ(window.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), "Tributo");
  EXPECT_EQ(window.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), "Valor %");

  // The drawer's options follow "Gaveta Instalada" at once; the withdrawal box never acts.
  EXPECT_FALSE(window.EnableGavetaTest->isEnabled());
  // Each click toggles the installed drawer; the second click below turns the options off again.
  window.GavetaInstalada->click();
  EXPECT_TRUE(window.EnableGavetaTest->isEnabled());
  EXPECT_TRUE(window.GavetaInterv->isEnabled());
  EXPECT_TRUE(window.GavetaTodas->isEnabled());
  EXPECT_FALSE(window.GavetaSanRe->isEnabled());
  window.GavetaInstalada->click();
  EXPECT_FALSE(window.GavetaInterv->isEnabled());

  // Esc does nothing; "Sair" leaves at once and writes nothing.
  const QString before = ini();
  // The text is changed first, so leaving without a question or a write is shown to hold even with
  // a pending change.
  window.MsgP->setText("Mudou");
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  window.SairBtn->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(prompt.boxes.empty());
  EXPECT_EQ(ini(), before);
  EXPECT_FALSE(window.DstTribECF()->isActive()) << "the tax rows close with the window";

  // The title bar's close leaves the same way.
  TConfigFrm other(dm, {ilha::settingsPolicy(), true});
  other.show();
  other.MsgP->setText("Mudou");
  EXPECT_TRUE(other.close());
  EXPECT_TRUE(prompt.boxes.empty());
  EXPECT_EQ(ini(), before);
}

// One window per case on the same file, in order; the expected lines are only the entries whose
// section, key and value match no entry from before the save.
TEST_F(IslandConfig, SavesOnlyWhatChanged) {
  struct Case {
    const char* name;
    std::function<void(TConfigFrm&)> change;
    QStringList written;  // "SECTION/Key=value" lines that must now stand in the file
    QString bemafiPort;   // empty: the file is not written
  } cases[] = {
      // each case starts from the file the case before left
      {"nothing: the local server name and the FI II port file", [](TConfigFrm&) {}, {"IBDB/IbServerName= "}, "COM1"},
      {"the port of the FI II", [](TConfigFrm& w) { w.ComboBox2->setCurrentIndex(2); }, {"ECF/COM=3"}, "COM3"},
      {"the promotional message", [](TConfigFrm& w) { w.EnableMsgP->setChecked(false); }, {"ECF/EnableMsgP=0"}, "COM3"},
      {"a remote server",
       [](TConfigFrm& w) {
         w.Remoto->setChecked(true);
         w.ServerName->setText("servidor");
       },
       {"IBDB/ConexaoRemota=1", "IBDB/IbServerName=servidor"},
       "COM3"},
      {"another model", [](TConfigFrm& w) { w.ComboBox1->setCurrentIndex(4); }, {"ECF/TipoECF=4"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The port file is removed before each case, so the check below sees only what this case's
    // save wrote.
    QFile::remove(dir.text() + "/Bemafi32.ini");
    const auto before = entries();
    TConfigFrm window(dm, {ilha::settingsPolicy(), true});
    window.show();
    c.change(window);
    save(window, Answer::Yes);
    EXPECT_FALSE(window.isVisible());
    const auto after = entries();
    QStringList changed;
    // A removed key would not appear in this list, which is why the sizes are compared as well.
    for (const auto& e : after) {
      const bool same = std::any_of(before.begin(), before.end(), [&](const os::IniEntry& b) {
        return b.section == e.section && b.key == e.key && b.value == e.value;
      });
      if (!same) changed << QString::fromStdString(e.section + "/" + e.key + "=" + e.value);
    }
    // For example, ComboBox2 at index 2 must write "ECF/COM=3" and the port file "Porta=COM3",
    // while model index 4 writes "ECF/TipoECF=4" and no port file.
    EXPECT_EQ(changed, c.written);
    EXPECT_EQ(after.size(), before.size()) << "no key was added";
    EXPECT_EQ(bemafi(), c.bemafiPort.isEmpty() ? QString() : "[Sistema]\nPorta=" + c.bemafiPort + "\n");
  }
}

TEST_F(IslandConfig, MissingKeysStayMissing) {
  // Keys the island's build does not write itself: loading does not complete them.
  removeKey("OS", "Previsao");
  removeKey("NOTAFISCAL", "NumNota");
  removeKey("COTACAO", "Moeda");
  TConfigFrm window(dm, {ilha::settingsPolicy(), true});
  window.show();
  // A change unrelated to the removed keys, so the save really writes the file and the test can
  // see whether it fills in the missing keys.
  window.DefTNome->setText("T02");
  save(window, Answer::Yes);
  for (auto [section, key] : {std::pair{"OS", "Previsao"}, {"NOTAFISCAL", "NumNota"}, {"COTACAO", "Moeda"}})
    EXPECT_FALSE(config().keyExists(section, key)) << section << "/" << key;
  EXPECT_EQ(config().readString("ECF", "DefTNome", "?"), "T02");
}

TEST_F(IslandConfig, ANewDatabasePathWritesItsFolderFirst) {
  // A file without the two keys shows the order they are written in.
  QFile::remove(dir.text() + "/VexoPostoConfig.ini");
  // The file holds only IBDB/UserName before the save, so the order of the two written keys comes
  // from the save alone.
  Config bare(dir.text() + "/VexoPostoConfig.ini");
  bare.writeString("IBDB", "UserName", "SYSDBA");
  const config::ConfigValues loaded = config::loadConfigValues(bare, ilha::settingsPolicy());
  config::ConfigValues changed = loaded;
  changed.databasePath = "/dados/outro/Posto.gdb";
  config::saveConfigValues(bare, changed, loaded, ilha::settingsPolicy());
  const QString text = ini();
  // Each search includes the trailing newline, so it matches the whole value: the folder of
  // "/dados/outro/Posto.gdb" is "/dados/outro".
  const int dirAt = text.indexOf("IbDBDir=/dados/outro\n"), pathAt = text.indexOf("IbDBPath=/dados/outro/Posto.gdb\n");
  // The folder's line must be found before its position can be compared with the path's.
  ASSERT_GE(dirAt, 0) << text.toStdString();
  EXPECT_GT(pathAt, dirAt) << "IbDBDir is written before IbDBPath";
  EXPECT_FALSE(bare.keyExists("OS", "Previsao")) << "untouched hidden keys stay missing";
}

TEST_F(IslandConfig, WithoutAConnectionTheTaxStepIsSkippedWithAMessage) {
  dm.disconnectDatabase();
  // The false flag and the dropped connection go together, so the tax tab at index 0 is hidden.
  TConfigFrm window(dm, {ilha::settingsPolicy(), false});
  window.show();
  EXPECT_FALSE(window.Tabs->isTabVisible(0));
  window.UserName->setText("POSTO");
  save(window, Answer::Yes);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(config().readString("IBDB", "UserName", "?"), "POSTO");
  // Two boxes come out of this save, and the last one says the printer's taxes were skipped; the
  // user name is still written.
  ASSERT_EQ(prompt.boxes.size(), 2u);
  EXPECT_TRUE(prompt.boxes.back().text.contains("os Tributos do ECF não foram gravados"));
}

TEST_F(IslandConfig, FailedSaveSaysSoAndStaysOpen) {
  TConfigFrm window(dm, {ilha::settingsPolicy(), true});
  window.show();
  auto* tax = window.DstTribECF();
  tax->append();
  // The 17-character name is posted to the rows, so the failure comes only when the window saves.
  tax->setField("NOME", "NOME LONGO DEMAIS");  // the column holds 10 characters
  tax->post();
  save(window, Answer::Yes);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(prompt.boxes.back().title, "Atenção :: Erro");
  // The audit log is read by its file name inside the fixture's directory.
  const QString log = dir.read(QFileInfo(auditLogPath(ilha::program())).fileName());
  EXPECT_TRUE(log.contains("Erro :: Falha ao Salvar as Configurações")) << log.toStdString();
  EXPECT_TRUE(log.contains("Msg  :: "));
}

TEST_F(IslandConfig, Screenshot) {
  TConfigFrm window(dm, {ilha::settingsPolicy(), true});
  window.show();
  // Compared against the stored image named "ilha-config".
  vexo::testing::checkScreenshot(&window, "ilha-config");
}

}  // namespace
