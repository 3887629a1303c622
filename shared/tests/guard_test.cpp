// The guard at the edge of every handler that can fail, and the last-resort
// guard of the desktop programs' application object behind it: an exception
// is logged and shown, and the program goes on with its windows and their
// edits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <stdexcept>

#include <ibase.h>  // iberror.h needs its types
#include <iberror.h>

#include "shared/app/guard.h"
#include "shared/app/guarded_application.h"
#include "shared/db/error.h"
#include "shared/log/audit_log.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/test_program.h"
#include "shared/ui/error_message.h"

namespace vexo::app {
namespace {

// A widget whose key handler lets an exception through, as an arithmetic
// overflow in a handler would.
class ThrowingEdit : public QLineEdit {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_F9) throw std::overflow_error("Decimal overflow");
    QLineEdit::keyPressEvent(event);
  }
};

QString logText() {
  QFile file(auditLogPath(vexo::testing::testProgram()));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A button whose slot fails the way a handler's work can fail, pressed by
// the space bar as a user presses it: the box tells what to do, the log
// keeps the cause, and nothing goes on to the application object.
TEST(Guard, EachKindOfFailureIsLoggedAndToldInPortugueseAndTheButtonWorksAgain) {
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  setCurrentProgram(vexo::testing::testProgram());
  const QString tryAgain = "Tente novamente; se o erro continuar, chame o suporte.";
  struct Case {
    const char* kind;
    std::function<void()> fail;
    QString box;
    QString logged;
  } cases[] = {
      {"database error",
       [] { throw db::DbError("lock conflict on no wait transaction\n-deadlock", -913, {isc_lock_conflict}); },
       "O registro está sendo alterado por outro usuário.\nAguarde um momento e tente novamente.",
       "Msg  :: lock conflict on no wait transaction -deadlock (SQLCODE -913)"},
      {"connection lost", [] { throw db::DbError("Error writing data to the connection.", -902, {isc_net_write_err}); },
       "A conexão com a Base de Dados foi perdida.\n"
       "Verifique a rede e o servidor de banco de dados e abra o programa novamente.",
       "Msg  :: Error writing data to the connection. (SQLCODE -902)"},
      {"std::exception", [] { throw std::out_of_range("vector::_M_range_check"); },
       "Ocorreu um erro inesperado e a operação não foi concluída.\n" + tryAgain, "Msg  :: vector::_M_range_check"},
      {"unknown", [] { throw 42; }, "Ocorreu um erro inesperado e a operação não foi concluída.\n" + tryAgain,
       "Msg  :: exceção que não é std::exception"},
  };
  for (const Case& c : cases) {
    prompt.boxes.clear();
    QPushButton button("Gravar");
    int ran = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, app::guard("Falha ao gravar o registro", [&] {
      ++ran;
      if (ran == 1) c.fail();
    }));
    button.show();
    QTest::keyClick(&button, Qt::Key_Space);
    ASSERT_EQ(prompt.boxes.size(), 1u) << c.kind;
    EXPECT_EQ(prompt.boxes[0].title, "Atenção :: Erro") << c.kind;
    EXPECT_EQ(prompt.boxes[0].text, c.box) << c.kind;
    EXPECT_EQ(prompt.boxes[0].icon, ui::Icon::Error) << c.kind;
    const QString log = logText();
    EXPECT_TRUE(log.endsWith("Erro :: Falha ao gravar o registro\n                  - " + c.logged + "\n"))
        << c.kind << ": " << log.toStdString();
    EXPECT_FALSE(log.contains("Falha de programação")) << c.kind << ": stopped at the handler";
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(ran, 2) << c.kind << ": the button works again";
    EXPECT_EQ(prompt.boxes.size(), 1u) << c.kind;
  }
  // Called where the work is done, the guard says whether it went through.
  EXPECT_TRUE(app::guarded("Falha ao ler", [] {}));
  EXPECT_FALSE(app::guarded("Falha ao ler", [] { throw std::runtime_error("x"); }));
}

TEST(GuardedApplication, AnEscapedErrorIsLoggedShownInPortugueseAndTheWindowKeepsItsEdit) {
  ASSERT_TRUE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()))
      << "the tests' application is the programs' own";
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  setCurrentProgram(vexo::testing::testProgram());
  ThrowingEdit edit;
  edit.show();
  QTest::keyClicks(&edit, "12,5");
  // Twice: delivered through the application object, as a real key is.
  for (int i = 0; i < 2; ++i) {
    QTest::keyClick(&edit, Qt::Key_F9);
    ASSERT_EQ(int(prompt.boxes.size()), i + 1);
  }
  EXPECT_EQ(prompt.boxes[0].title, "Atenção :: Erro");
  EXPECT_EQ(prompt.boxes[0].text, ui::errorText(std::overflow_error("Decimal overflow")).message);
  EXPECT_EQ(edit.text(), "12,5") << "the edit is kept";
  QTest::keyClicks(&edit, "0");
  EXPECT_EQ(edit.text(), "12,50") << "and the window still takes keys";
  EXPECT_TRUE(logText().contains("Msg  :: Decimal overflow")) << logText().toStdString();
  EXPECT_TRUE(logText().contains("KeyPress")) << "the log says where";
  EXPECT_TRUE(logText().contains("Erro :: Falha de programação: erro que nenhum tratador deteve (")) << "and what";
}

}  // namespace
}  // namespace vexo::app
