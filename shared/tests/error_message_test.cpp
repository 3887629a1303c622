// What the user's box and the audit log get of the errors the programs
// catch: real errors of a station database, our own texts, and the rest.
#include "shared/ui/error_message.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <functional>

#include "db/testing/fresh_database.h"
#include <ibase.h>  // iberror.h needs its types
#include <iberror.h>

#include "shared/db/database_link.h"
#include "platform/os/ini_profile.h"
#include "shared/db/db.h"
#include "shared/log/audit_log.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/test_program.h"

using namespace vexo;
using vexo::db::testing::FreshDatabase;

namespace {

// The fresh database is declared before the attachment, so it exists when connect runs in the
// member initializer; TearDown closes the attachment before the database is destroyed.
class ErrorMessage : public ::testing::Test {
 protected:
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  FreshDatabase fresh;
  db::Attachment db = db::Attachment::connect(fresh.embedded());
  void SetUp() override { setCurrentProgram(vexo::testing::testProgram()); }
  void TearDown() override { db.close(); }

  // The error that `work` throws.
  static ui::ErrorText caught(const std::function<void()>& work) {
    // When work returns without throwing, the test fails and an empty ErrorText is returned, so
    // the checks that follow fail instead of crashing.
    try {
      work();
    } catch (const std::exception& error) {
      return ui::errorText(error);
    }
    ADD_FAILURE() << "no error";
    return {};
  }
};

TEST_F(ErrorMessage, EachKindOfDatabaseErrorSaysWhatToDoAndTheLogKeepsTheServersText) {
  db::Transaction tr(db);
  db::Attachment second = db::Attachment::connect(fresh.embedded());
  db::Transaction other(second);
  // The second attachment updates the CODPDV 0 row and keeps its transaction open, so the "row in
  // use" case's update of that row in tr conflicts with it.
  other.execute("update CAIXAOPCL set Tot_Vendas = 1 where CODPDV = 0");
  const struct Case {
    const char* name;
    std::function<void()> work;
    QString box;    // what the box must say
    QString cause;  // what the log line must hold
  } cases[] = {
      {"duplicate key",
       [&] {
         // Expected to break the UQ_PRODUTOS_REFERENCIA constraint, whose name the log cause must
         // carry.
         tr.execute(
             "insert into PRODUTOS (REFERENCIA, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, APR_UND) "
             "values ('', 0, 0, 0, 0, 'UN')");
       },
       "Já existe um registro com este valor", "UQ_PRODUTOS_REFERENCIA"},
      {"row in use", [&] { tr.execute("update CAIXAOPCL set Tot_Vendas = 2 where CODPDV = 0"); }, "outro usuário",
       "concurrent update"},
      {"text too long",
       [&] {
         // Five hundred characters are more than NOME holds, which the server reports as a string
         // truncation.
         tr.execute("update FRENTISTA set NOME = :N", {{"N", QString(500, 'X')}});
       },
       "maior que o campo", "string truncation"},
      {"any other refusal", [&] { tr.select("select NO_SUCH_COLUMN from BOMBA"); },
       "A Base de Dados recusou a operação", "NO_SUCH_COLUMN"},
  };
  for (const auto& c : cases) {
    const ui::ErrorText text = caught(c.work);
    EXPECT_TRUE(text.message.contains(c.box)) << c.name << ": " << text.message.toStdString();
    EXPECT_TRUE(text.message.contains("tente novamente", Qt::CaseInsensitive)) << c.name;
    EXPECT_TRUE(text.cause.contains(c.cause)) << c.name << ": " << text.cause.toStdString();
    EXPECT_TRUE(text.cause.contains("SQLCODE")) << c.name;
    // The cause is written to the log as one line, so server messages spanning several lines must
    // be joined.
    EXPECT_FALSE(text.cause.contains('\n')) << c.name << ": one log line";
  }
  // Rolling back releases the row before the second attachment closes.
  other.rollback();
  second.close();
}

TEST_F(ErrorMessage, OurOwnTextsShowAsTheyStandAndTheRestAsAnUnexpectedFailure) {
  EXPECT_EQ(ui::errorText(UserError("Caixa está Fechado.\nAbra o caixa e tente novamente.")).message,
            "Caixa está Fechado.\nAbra o caixa e tente novamente.");
  // Texts raised by the programs themselves reach the box unchanged.
  EXPECT_EQ(ui::errorText(db::DbError("Base de Dados não conectada")).message, "Base de Dados não conectada");
  const ui::ErrorText other = ui::errorText(std::out_of_range("vector::_M_range_check"));
  EXPECT_TRUE(other.message.startsWith("Ocorreu um erro inesperado")) << other.message.toStdString();
  // Any other exception gets the generic text, while its what() becomes the cause.
  EXPECT_EQ(other.cause, "vector::_M_range_check");
}

TEST_F(ErrorMessage, ALostConnectionSaysWhetherTheProgramReconnectsByItself) {
  // SQLCODE -902 with isc_net_write_err marks a connection that was lost.
  const db::DbError lost("Error writing data to the connection.", -902, {isc_net_write_err});
  const ui::ErrorText alone = ui::errorText(lost);
  const ui::ErrorText linked = ui::errorText(db::LinkDown(lost, true, true));
  EXPECT_TRUE(alone.message.contains("abra o programa novamente")) << alone.message.toStdString();
  EXPECT_TRUE(linked.message.contains("volta a se conectar sozinho")) << linked.message.toStdString();
  for (const ui::ErrorText& text : {alone, linked}) {
    EXPECT_TRUE(text.message.startsWith("A conexão com a Base de Dados foi perdida."));
    EXPECT_FALSE(text.message.contains("Error writing"));
    EXPECT_TRUE(text.cause.contains("Error writing data to the connection.")) << text.cause.toStdString();
  }
}

// A file that could not be opened: the box names it and says what stands in
// the way in Portuguese; Qt's English text reaches only the log's cause.
TEST_F(ErrorMessage, FileErrorsSayWhatStandsInTheWayAndTheLogKeepsQtsText) {
  const QString folder = QString::fromStdString(dir.path().string());
  QFile plain(folder + "/plain.txt");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const struct Case {
    const char* name;
    QString path;
    FileError::Action action;
    QString obstacle;  // what the box must say
  } cases[] = {
      {"a folder that does not exist", folder + "/nada/SIntegra.txt", FileError::Write, "/nada\" não existe."},
      {"a name that is a folder", folder, FileError::Write, "é de uma pasta, não de um arquivo."},
      {"a folder that is a file", folder + "/plain.txt/log.txt", FileError::Write, "plain.txt\" não existe."},
      {"a file that does not exist", folder + "/ausente.txt", FileError::Read, "O arquivo não existe."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QSaveFile writing(c.path);
    QFile reading(c.path);
    const bool opened =
        c.action == FileError::Write ? writing.open(QIODevice::WriteOnly) : reading.open(QIODevice::ReadOnly);
    ASSERT_FALSE(opened);
    // Cast to the common QFileDevice base so both branches of the conditional have one type.
    const QFileDevice& file = c.action == FileError::Write ? static_cast<QFileDevice&>(writing) : reading;
    const ui::ErrorText text = ui::errorText(FileError(c.action, file));
    EXPECT_TRUE(text.message.startsWith(c.action == FileError::Write ? "Não foi possível gravar o arquivo \""
                                                                     : "Não foi possível ler o arquivo \""))
        << text.message.toStdString();
    EXPECT_TRUE(text.message.contains(c.path));
    EXPECT_TRUE(text.message.contains(c.obstacle)) << text.message.toStdString();
    EXPECT_FALSE(text.message.contains(file.errorString())) << text.message.toStdString();
    // The cause keeps Qt's text, prefixed by the path and a colon.
    EXPECT_EQ(text.cause, c.path + ": " + file.errorString());
  }
}

TEST_F(ErrorMessage, ASettingsFileThatCannotBeWrittenSaysSoInPortuguese) {
  const ui::ErrorText unwritable = ui::errorText(os::IniError("cannot write /x/Retaguarda.ini"));
  EXPECT_TRUE(unwritable.message.startsWith("Não foi possível gravar o arquivo de configurações."));
  EXPECT_EQ(unwritable.cause, "cannot write /x/Retaguarda.ini");
  const QString held = "O arquivo /x/VexoPostoConfig.ini está bloqueado por outro programa há mais de 5 segundos.";
  // A lock timeout's own text is shown exactly as raised.
  EXPECT_EQ(ui::errorText(os::IniLockTimeout(held.toStdString())).message, held);
}

TEST_F(ErrorMessage, ReportingWritesTheFailureAndItsCauseThenShowsTheBox) {
  // Closing first makes the transaction's constructor throw.
  db.close();  // the connection is gone
  try {
    db::Transaction tr(db);
    FAIL() << "a closed connection started a transaction";
  } catch (const std::exception& error) {
    ui::reportError("Falha ao gravar a venda", error);
  }
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Atenção :: Erro");
  EXPECT_EQ(prompt.boxes[0].icon, ui::Icon::Error);
  const QString log = dir.read(QFileInfo(auditLogPath(vexo::testing::testProgram())).fileName());
  const qsizetype erro = log.indexOf("Erro :: Falha ao gravar a venda\n");
  ASSERT_GE(erro, 0) << log.toStdString();
  const qsizetype msg = log.indexOf("- Msg  :: ", erro);
  EXPECT_GT(msg, erro) << log.toStdString();
  // The prefix "- Msg  :: " is 10 characters long, so a size above msg + 11 means at least two
  // characters of cause follow it.
  EXPECT_GT(log.size(), msg + 11) << "the cause follows";
}

}  // namespace
