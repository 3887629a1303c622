/*
 * Tests the start-up pieces shared by the programs: Portuguese texts on Qt's own buttons, refusing
 * a second copy, freeing and failing the single-copy lock, the splash and the about box. The
 * fixture supplies a scratch program directory, a RecordingPrompt that records boxes instead of
 * showing them, and a manual clock. With these, box texts and log lines can be compared exactly.
 * Tests that change the current program reset it to the test profile, because that setting is
 * global and later tests depend on it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "shared/app/about_box.h"
#include "shared/app/second_copy.h"
#include "shared/app/splash.h"
#include "shared/app/translations.h"
#include "shared/log/audit_log.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/test_program.h"

using namespace vexo;
using namespace vexo::app;

namespace {

class AppTest : public ::testing::Test {
 protected:
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  vexo::testing::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0))};
};

// Qt's own buttons speak Portuguese whatever the machine's locale, so a box
// that asks to click "Não" shows a button "Não".
TEST_F(AppTest, QtsOwnButtonsReadInPortuguese) {
  ASSERT_TRUE(installBrazilianTranslations(*QCoreApplication::instance()));
  QMessageBox box(QMessageBox::Question, "Confirmação", "Deseja sair?",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
  // Removing '&' drops the shortcut markers, so a button text of "&Sim" compares as "Sim".
  auto text = [&](QMessageBox::StandardButton b) { return box.button(b)->text().remove(u'&'); };
  EXPECT_EQ(text(QMessageBox::Yes), "Sim");
  EXPECT_EQ(text(QMessageBox::No), "Não");
  EXPECT_EQ(text(QMessageBox::Cancel), "Cancelar");
  EXPECT_EQ(text(QMessageBox::Ok), "OK");

  QFileDialog dialog(nullptr, "Localizar arquivo");
  // A non-native dialog builds its buttons as Qt widgets, which findChild can then reach.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove(u'&'), "Cancelar");
}

// The box and the log name the profile's product, and the log's second line
// is the profile's own (each program's texts are checked in e2e/).
TEST_F(AppTest, SecondCopyIsRefusedAndAsksTheFirstToComeForward) {
  // The second profile's log line quotes the product differently, which shows the log's
  // continuation line is taken from the profile as it stands.
  struct Case {
    QString instance, product, logLine, stem;
    QString box, erro;
  } cases[] = {
      {"Teste", "Vexo-Teste", "Msg  :: O Aplicativo Vexo-Teste já está sendo executado.", "TesteLog",
       "Quorvel Software\nO Aplicativo Vexo-Teste já está sendo executado.\nVerifique!",
       "Erro :: Tentativa de Abertura de mais de uma Instância \"Vexo-Teste\"."},
      {"Caixa", "VexoCaixa", "Msg  :: O Aplicativo \"VexoCaixa\" já está sendo executado.", "CaixaLog",
       "Quorvel Software\nO Aplicativo VexoCaixa já está sendo executado.\nVerifique!",
       "Erro :: Tentativa de Abertura de mais de uma Instância \"VexoCaixa\"."},
  };
  for (const auto& c : cases) {
    ProgramProfile program = vexo::testing::testProgram();
    program.instanceName = c.instance;
    program.productName = c.product;
    program.secondCopyLogLine = c.logLine;
    program.logStem = c.stem;
    setCurrentProgram(program);
    prompt.boxes.clear();
    // The process id keeps the lock name apart from other test runs on the same machine.
    QString testName = mutexName(program) + "-test-" + QString::number(QCoreApplication::applicationPid());
    EXPECT_TRUE(testName.startsWith(c.instance + "-"));
    SingleInstance first(testName);
    ASSERT_TRUE(claimSingleCopy(first, program));
    // The spy is made after the first claim, so only a raise caused by the second copy is counted.
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(testName);
    EXPECT_FALSE(claimSingleCopy(second, program));
    // The request reaches the first copy asynchronously; wait() runs the event loop for up to 2 s.
    EXPECT_TRUE(raised.wait(2000)) << "the running copy is asked to come forward";
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].title, "Atenção!");
    EXPECT_EQ(prompt.boxes[0].text, c.box);
    QString log = dir.read(c.stem + "122026.log");
    // The error line is stamped with the manual clock's time, and the profile's line follows as
    // its continuation, indented by 18 spaces.
    EXPECT_TRUE(log.endsWith("16/12/2026 10:00:00 - " + c.erro + "\n                  - " + c.logLine + "\n"))
        << log.toStdString();
  }
  // Resets the global current program for the tests that follow.
  setCurrentProgram(vexo::testing::testProgram());
}

// A station's copy holds its lock in the station's directory, whatever the
// runtime folder of whoever starts the next one; the refusal says who runs
// the first and where.
TEST_F(AppTest, AStationsSecondCopyIsRefusedWhateverItsRuntimeFolder) {
  ProgramProfile program = vexo::testing::testProgram();
  setCurrentProgram(program);
  const QString name = "station-test-" + QString::number(QCoreApplication::applicationPid());
  SingleInstance first(name, SingleInstance::Scope::Station);
  ASSERT_TRUE(claimSingleCopy(first, program));
  EXPECT_TRUE(QFile::exists(dir.text() + "/" + name + ".lock"));

  // Both a folder that does not exist and an empty value must still find the first copy's lock,
  // since the station scope keeps it in dir.text(); the caller's value is restored afterwards.
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  for (const char* folder : {"/nonexistent-runtime", ""}) {
    qputenv("XDG_RUNTIME_DIR", folder);
    SingleInstance second(name, SingleInstance::Scope::Station);
    prompt.boxes.clear();
    EXPECT_FALSE(claimSingleCopy(second, program)) << folder;
    ASSERT_EQ(prompt.boxes.size(), 1u);
    // The first copy is this same process, so the user and process id in the refusal are this
    // test's own.
    EXPECT_EQ(prompt.boxes[0].text,
              "Quorvel Software\nO Aplicativo Vexo-Teste já está sendo executado.\nVerifique!"
              "\n\nEm execução por " +
                  QString::fromStdString(os::StationLock::thisProcess()) +
                  QString(" (processo %1).").arg(QCoreApplication::applicationPid()));
  }
  qputenv("XDG_RUNTIME_DIR", runtime);
}

// A station's lock that cannot be taken at all (its name taken by a folder)
// stops the program with a box that says why, rather than letting it run
// unchecked beside another copy.
TEST_F(AppTest, AStationsLockOfNoUseStopsTheProgramSayingWhy) {
  ProgramProfile program = vexo::testing::testProgram();
  setCurrentProgram(program);
  const QString name = "unusable-test-" + QString::number(QCoreApplication::applicationPid());
  const QString lockFile = dir.text() + "/" + name + ".lock";
  // A folder at the lock file's path makes opening the lock fail, and the box quotes that path.
  ASSERT_TRUE(QDir().mkdir(lockFile));
  SingleInstance instance(name, SingleInstance::Scope::Station);
  EXPECT_FALSE(claimSingleCopy(instance, program));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].icon, ui::Icon::Error);
  EXPECT_EQ(prompt.boxes[0].text,
            "Não foi possível verificar se o Aplicativo Vexo-Teste já está sendo executado nesta estação:\n"
            "Não foi possível abrir o arquivo de trava " +
                lockFile +
                ": é uma pasta\n\n"
                "Verifique se este usuário pertence ao grupo da estação.");
  QDir().rmdir(lockFile);
}

// The first copy's scope ends before the next acquires, so its destructor must have freed the
// lock.
TEST_F(AppTest, LockIsReleasedWhenTheCopyEnds) {
  QString testName = "release-test-" + QString::number(QCoreApplication::applicationPid());
  {
    SingleInstance first(testName);
    ASSERT_TRUE(first.acquire());
  }
  SingleInstance next(testName);
  EXPECT_TRUE(next.acquire());
}

TEST_F(AppTest, SplashOnlyHiddenByExactlyNs) {
  // Only the exact argument "ns" hides the splash; "NS" still shows it.
  EXPECT_FALSE(splashWanted({"Retaguarda", "ns"}));
  EXPECT_TRUE(splashWanted({"Retaguarda", "NS"}));
  EXPECT_TRUE(splashWanted({"Retaguarda"}));
  TSplashFrm splash;
  EXPECT_EQ(splash.size(), QSize(529, 321));
  EXPECT_EQ(splash.text(), "Abrindo programa...");
  // A step shows its text and adds its part; a text alone adds nothing (the
  // start-up's own steps reaching 100 are checked with the start-up).
  splash.step("Carregando Base de Dados...", 15);
  splash.step("Testando Base de Dados...", 15);
  splash.step("Base de Dados OK :: Conectando...");
  EXPECT_EQ(splash.text(), "Base de Dados OK :: Conectando...");
  // The two steps add 15 + 15 = 30; the step with only a text leaves it at 30.
  EXPECT_EQ(splash.progress(), 30);
}

TEST_F(AppTest, AboutBoxMailLinkAndEscape) {
  EXPECT_EQ(
      TSobreFrm::mailtoAddress(),
      "mailto:contato@quorvel.com.br?subject=E-mail%20VEXO-ADM&body=E-mail%20enviado%20a%20partir%20do%20VEXO-ADM%20v1.0");
  // The box is made on the heap because Esc is expected to delete it, and the QPointer becomes
  // null once it is gone.
  auto* about = new TSobreFrm;
  QPointer<TSobreFrm> alive(about);
  about->show();
  QTest::keyClick(about, Qt::Key_Escape);
  // Deferred deletes run only from the event loop, so they are delivered here before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull()) << "Esc closes and frees the about box";
}

}  // namespace
