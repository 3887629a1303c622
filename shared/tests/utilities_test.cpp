/*
 * Tests for three groups of shared helpers: the string routines, method dispatch by name, and
 * opening files through the shell. The string routines are checked against a table of results and
 * expected values, including a cap at 255 characters. ExecMethod and MethodExists are tried on a
 * small Q_OBJECT form hierarchy that publishes, overrides and hides slots. ShellFilesTest swaps
 * the shell opener for a script that appends every path it gets to a file, so tests can read what
 * was opened; a RecordingPrompt supplies the answers and the chosen files for the boxes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/os/shell.h"
#include "shared/config/config_file.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/test_program.h"
#include "shared/util/files.h"
#include "shared/util/methods.h"
#include "shared/util/strings.h"

using namespace vexo;

namespace {

// Each entry holds a routine's result next to the expected text. RemoveChar removes the whole
// pattern, so "//" leaves "1/2/3" unchanged. KeepChars matches letters in either case. With the
// flag set, the Fit routines pad or cut to the width; without it they return the text unchanged.
// FitDigits keeps only the digits, "R$ 1.234,50" giving "123450", and then zero-pads that to 8
// characters, giving "00123450". The last two rows show a 300-character result cut to 255.
TEST(StringRoutines, TableOfCases) {
  struct Case {
    QString got, expected;
  } cases[] = {
      {RemoveChar("/", "1/2/3"), "123"},
      {RemoveChar("//", "1/2/3"), "1/2/3"},
      {RemoveChar("", "abc"), "abc"},
      {KeepChars("0123456789", "12.345.678/0001-95"), "12345678000195"},
      {KeepChars("ABC", "abcd"), "abc"},
      {KeepChars("ABC", "AbCdcba"), "AbCcba"},
      {FitRight("ABC", 5, true), "ABC  "},
      {FitRight("ABCDEF", 3, true), "ABC"},
      {FitRight("AB", 5, false), "AB"},
      {FitZeroLeft("42", 5, true), "00042"},
      {FitZeroLeft("42", 5, false), "42"},
      {FitZeroLeft("123456", 4, true), "1234"},
      {FitDigits("R$ 1.234,50", 8, true), "00123450"},
      {FitRight(QString(300, 'x'), 300, true), QString(255, 'x')},
      {KeepChars("X", QString(300, 'x')), QString(255, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

// BaseForm publishes two plain slots, one that throws, one that takes an argument and one that is
// protected, so that each kind of match and non-match can be tested.
class BaseForm : public QObject {
  Q_OBJECT
 public:
  QStringList calls;
 public slots:
  void Save() { calls << "Base::Save"; }
  void Del() { calls << "Base::Del"; }
  void Consulta() { throw std::runtime_error("falhou"); }
  void withArgument(int) { calls << "arg"; }
 protected slots:
  void Hidden() { calls << "hidden"; }
};

// Save is redeclared to show that the most derived version runs; NEW is a Q_INVOKABLE and not a
// slot, yet ExecMethod still finds it.
class ChildForm : public BaseForm {
  Q_OBJECT
 public slots:
  void Save() { calls << "Child::Save"; }

 public:
  Q_INVOKABLE void NEW() { calls << "Child::New"; }
};

// A private slot with the name of an inherited public one hides that name from ExecMethod and
// MethodExists.
class WithoutDel : public ChildForm {
  Q_OBJECT
 private slots:
  void Del() { calls << "WithoutDel::Del"; }
};

// "Del" does nothing here, even though BaseForm still publishes Del, while "Save" reaches
// ChildForm's override.
TEST(ExecMethod, APrivateSlotWithdrawsTheInheritedOperation) {
  WithoutDel form;
  EXPECT_FALSE(MethodExists(&form, "del"));
  ExecMethod(&form, "Del");
  ExecMethod(&form, "Save");
  EXPECT_EQ(form.calls, QStringList{"Child::Save"});
}

// The lookup ignores case. It finds only public slots and invokables that take no arguments. A
// null object is ignored, and an exception thrown by the slot reaches the caller.
TEST(ExecMethod, FindsPublishedMethodsByNameIgnoringCase) {
  ChildForm form;
  ExecMethod(&form, "save");
  ExecMethod(&form, "DEL");
  ExecMethod(&form, "new");
  ExecMethod(&form, "Limpar");        // not published: nothing happens
  ExecMethod(&form, "withArgument");  // takes an argument: not an operation
  ExecMethod(&form, "Hidden");
  ExecMethod(nullptr, "Save");
  EXPECT_EQ(form.calls, (QStringList{"Child::Save", "Base::Del", "Child::New"}));
  EXPECT_THROW(ExecMethod(&form, "consulta"), std::runtime_error);

  EXPECT_TRUE(MethodExists(&form, "sAvE"));
  EXPECT_TRUE(MethodExists(&form, "Del"));
  EXPECT_FALSE(MethodExists(&form, "Imprimir"));
  EXPECT_FALSE(MethodExists(&form, "hidden"));
  EXPECT_FALSE(MethodExists(nullptr, "Save"));
  // A 300-character name finds nothing and does not fail.
  EXPECT_FALSE(MethodExists(&form, QString(300, 'a')));
}

// Each test gets a scratch program folder and a recording prompt. SetUp points VEXO_SHELL_OPEN at
// an owner-only executable script. TearDown removes that variable and restores the test program as
// the current one.
class ShellFilesTest : public ::testing::Test {
 protected:
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  QString opened = dir.text() + "/opened";
  void SetUp() override {
    QFile opener(dir.text() + "/opener");
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The script adds its first argument as one line to the "opened" file. Two calls that open the
    // same file therefore leave two lines.
    opener.write(("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n").toUtf8());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("VEXO_SHELL_OPEN", qPrintable(dir.text() + "/opener"), 1);
  }
  void TearDown() override {
    ::unsetenv("VEXO_SHELL_OPEN");
    setCurrentProgram(vexo::testing::testProgram());
  }
  void touch(const QString& name) {
    QFile f(dir.text() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
};

// An existing file opens with no box. For a missing file, the question goes unanswered, the locate
// is declined, 2 comes back and an error box follows. Once a file has been chosen, it is opened in
// place of the missing one.
TEST_F(ShellFilesTest, ExecFileOpensOrExplainsTheResult) {
  touch("sintegra.txt");
  EXPECT_EQ(ExecFile(dir.text() + "/sintegra.txt"), os::kShellOpened);
  EXPECT_TRUE(prompt.boxes.empty());

  QString missing = dir.text() + "/Validador.exe";
  EXPECT_EQ(ExecFile(missing), 2);  // the user declines to locate it
  ASSERT_EQ(prompt.boxes.size(), 2u);
  EXPECT_EQ(prompt.boxes[0].text,
            "Não foi possível encontrar o arquivo - \n" + missing + "\n\nDeseja Localizar o Arquivo?");
  EXPECT_EQ(prompt.boxes[1].text, "Erro: Arquivo não encontrado em - " + missing);

  prompt.boxes.clear();
  prompt.answers = {ui::Answer::Yes};
  prompt.files = {dir.text() + "/sintegra.txt"};
  EXPECT_EQ(ExecFile(missing), os::kShellOpened);
  // Two lines appear because the first call and the located call both opened sintegra.txt.
  EXPECT_EQ(dir.read("opened"), dir.text() + "/sintegra.txt\n" + dir.text() + "/sintegra.txt\n");

  // Code 31 gives the text for a file type with no associated program; code 33 gives an empty
  // text.
  EXPECT_EQ(shellResultMessage(31, "x"), "Erro: Não há aplicativo associado ao tipo de arquivo especificado.");
  EXPECT_EQ(shellResultMessage(33, "x"), "");
}

// The first call cannot find the default help file beside the program. It asks, stores the chosen
// file under HELP in the settings file and logs both the miss and the new path. The log file's
// name is built from the month and year of the fixed clock.
TEST_F(ShellFilesTest, HelpRemembersTheLocatedFile) {
  vexo::testing::ManualClock clock{QDateTime(QDate(2026, 5, 4), QTime(8, 0, 0))};
  setCurrentProgram(vexo::testing::testProgram());
  touch("manual.pdf");
  prompt.answers = {ui::Answer::Yes};
  prompt.files = {dir.text() + "/manual.pdf"};
  ExecHelpFile();
  Config config(dir.text() + "/VexoPostoConfig.ini");
  EXPECT_EQ(config.readString("HELP", "TesteHelpFilePath", ""), dir.text() + "/manual.pdf");
  QString log = dir.read("TesteLog052026.log");
  EXPECT_TRUE(log.contains("04/05/2026 08:00:00 - Erro :: Impossível localizar arquivo de help em: " + dir.text() +
                           "/AJUDA TESTE.chm\n"));
  EXPECT_TRUE(log.contains("Msg :: Alterado path do arquivo de help de: " + dir.text() +
                           "/AJUDA TESTE.chm para: " + dir.text() + "/manual.pdf\n"));

  prompt.boxes.clear();
  // The stored path is used now, so the second call opens manual.pdf straight away.
  ExecHelpFile();  // opens without asking now
  EXPECT_TRUE(prompt.boxes.empty());
  EXPECT_EQ(dir.read("opened"), dir.text() + "/manual.pdf\n" + dir.text() + "/manual.pdf\n");
}

TEST_F(ShellFilesTest, HelpOverAnUnreadableSettingsFileSaysSoAndLogsWhy) {
  vexo::testing::ManualClock clock{QDateTime(QDate(2026, 5, 4), QTime(8, 0, 0))};
  setCurrentProgram(vexo::testing::testProgram());
  const QString ini = dir.text() + "/VexoPostoConfig.ini";
  // A folder takes the settings file's name, so the file exists as a name but cannot be read as a
  // file.
  ASSERT_TRUE(QDir().mkdir(ini));  // there, but no file that can be read
  ExecHelpFile();
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().text, "Erro no processo de execução do arquivo de Ajuda");
  const QString log = dir.read("TesteLog052026.log");
  EXPECT_TRUE(
      log.contains("Erro :: Falha na Execução do arquivo de Help (Procedure ExecHelpFile)\n"
                   "                  - Causa:: Não foi possível ler o arquivo de Configurações " +
                   ini + " Verifique se ele existe e se este usuário pode lê-lo (grupo vexoposto).\n"))
      << log.toStdString();
  // The failure stops ExecHelpFile before the opener runs.
  EXPECT_FALSE(QFile::exists(dir.text() + "/opened"));
}

}  // namespace

#include "utilities_test.moc"
