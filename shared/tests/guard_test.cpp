// The last-resort guard of the desktop programs' application object: an
// exception a handler let through is logged and shown, and the program goes
// on with its windows and their edits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <stdexcept>

#include "shared/app/guarded_application.h"
#include "shared/log/audit_log.h"
#include "shared/testing/recording_prompt.h"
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
  QFile file(auditLogPath(Program::Retaguarda));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(GuardedApplication, AnEscapedErrorIsLoggedShownInPortugueseAndTheWindowKeepsItsEdit) {
  ASSERT_TRUE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()))
      << "the tests' application is the programs' own";
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  setCurrentProgram(Program::Retaguarda);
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
}

}  // namespace
}  // namespace vexo::app
