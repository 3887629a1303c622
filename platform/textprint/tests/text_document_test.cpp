// Text positions, RDprint's right alignment, printable texts, the ESC/P job
// and its way to the printer.
#include "platform/textprint/text_job.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vexo::textprint {
namespace {

// Checks the text printout layer from placing texts to sending the job: TextDocument's placement,
// refusal and cutting of texts, printRight's start columns, printable's character mapping, the
// exact ESC/P bytes escpJob builds and where sendJob routes a job. The byte test compares hex
// dumps, so a mismatch shows where the two streams part. For each test the Destinations fixture
// puts an executable lp script first on PATH. The script writes its arguments and standard input
// to files in a temporary directory, and it fails unless the job is raw and the queue is not
// Offline. TearDown restores PATH.
PageSetup page(int lines, int columns) {
  PageSetup setup;
  setup.lines = lines;
  setup.columns = columns;
  return setup;
}

TEST(TextDocument, PositionsRefusedOutsideThePageAndCutAtTheEdge) {
  QStringList refused;
  TextDocument doc(page(10, 20), [&](const QString& m) { refused << m; });
  doc.print(0, 5, "linha zero");
  doc.print(3, 0, "coluna zero");
  doc.print(11, 1, "depois da página");
  doc.print(1, 15, "abcdefghij");                       // 6 columns left
  doc.print(2, 15, "abcdefghij", sized(Pitch::Cpi20));  // half-width characters: 12 fit
  doc.print(3, 1, "Listagem", bold());
  EXPECT_EQ(refused, QStringList(2, "RDPRINT: Posição de Impressão inválida, Linha/Coluna devem ser > 0"));
  ASSERT_EQ(doc.pages()[0].size(), 3u);
  // Room is 20 − 15 + 1 = 6 columns, so six characters stay; at 20 cpi a character takes half a
  // column, and 6 / 0.5 = 12, so all ten fit.
  EXPECT_EQ(doc.pages()[0][0].text, "abcdef");
  EXPECT_EQ(doc.pages()[0][1].text, "abcdefghij");
  // pageLines gives every character one column whatever its size, so both texts start after 14
  // blanks.
  EXPECT_EQ(doc.pageLines(0), (QStringList{"              abcdef", "              abcdefghij", "Listagem"}));
}

TEST(TextDocument, RightAlignmentAsRDprint) {
  struct Case {
    int column;
    QString text;
    std::optional<Pitch> pitch;
    int start;
  } cases[] = {
      {40, "12,50", std::nullopt, 35},       // 5 - 0,49 → 5
      {10, "X", std::nullopt, 9},            // one character: f × n
      {60, "1234567890", Pitch::Cpi20, 55},  // 10 × 1/2 - 0,49 → 5
      {60, "123", Pitch::Cpi17, 59},         // 3 × 10/17 - 0,49 = 1,27 → 1
      {60, "123456", Pitch::Cpi12, 55},      // 6 × 10/12 - 0,49 = 4,51 → 5
      {60, "12", Pitch::Cpi5, 56},           // 2 × 2 - 0,49 = 3,51 → 4
      {60, "X", Pitch::Cpi20, 59},           // 0,5: halves round away from zero
      {3, "12,50", std::nullopt, 1},         // never before column 1
  };
  for (const Case& c : cases) {
    TextDocument doc(page(10, 140));
    doc.printRight(1, c.column, c.text, Style{false, c.pitch});
    ASSERT_EQ(doc.pages()[0].size(), 1u);
    // Only the start column is checked; the text itself is kept whole.
    EXPECT_EQ(doc.pages()[0][0].column, c.start) << c.text.toStdString();
  }
}

TEST(TextDocument, PrintableTexts) {
  // ESC becomes a blank, while º and ª become o and a once accents are stripped.
  EXPECT_EQ(printable("Ação Nº 1ª Pç\x1b@x", true), "Acao No 1a Pc @x");
  // Without stripping, é stays because it is inside Latin-1, € falls outside and becomes ?, and
  // ESC still turns into a blank.
  EXPECT_EQ(printable(QString::fromUtf8("Ação\x1b\xc3\xa9\xe2\x82\xac"), false), "Ação é?");
}

TEST(TextJob, EscpBytesOfATwoPageDocument) {
  // Three lines a page, so the job's form length is ESC C 3.
  TextDocument doc(page(3, 20));  // 10 cpi, 6 lines an inch
  doc.print(1, 1, "Olá", bold());
  doc.print(2, 11, "x", sized(Pitch::Cpi17));
  doc.newPage();
  doc.print(1, 1, "P2");
  // The size commands every 10 cpi run starts with: double width off, condensed off, pica.
  const QByteArray pica("\x1bW\x00\x12\x1bP", 6);
  QByteArray expected = QByteArray(
      "\x1b@\x1b"
      "2\x1b"
      "C\x03",
      7);
  expected += QByteArray("\x1b$\x00\x00", 4) + pica +
              "\x1b"
              "EOla\r\n";
  // Column 11 at 10 cpi is (11 − 1) × 60 / 10 = 60 sixtieths; 17 cpi adds SI after pica.
  expected += QByteArray("\x1b$\x3c\x00", 4) + pica +
              "\x0f\x1b"
              "Fx\r\n";
  expected += "\x0c";
  expected += QByteArray("\x1b$\x00\x00", 4) + pica +
              "\x1b"
              "FP2\r\n\x0c";
  EXPECT_EQ(escpJob(doc).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

class Destinations : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Kept so TearDown can put PATH back unchanged.
    path_ = qgetenv("PATH");
    // A stand-in for the print spooler's lp: records its arguments and the job.
    QFile lp(dir_.filePath("lp"));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    lp.write(
        QString(
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\ncat > '%1/job'\n"
            "[ \"$2\" = raw ] && [ \"$6\" != Offline ] || { echo 'lp: The printer or class does not exist.' >&2; exit 1; }\n")
            .arg(dir_.path())
            .toUtf8());
    lp.close();
    // The script must be executable for QProcess to start it through PATH.
    lp.setPermissions(lp.permissions() | QFile::ExeOwner);
    // The directory goes first, so this lp is found before any other on PATH.
    qputenv("PATH", (dir_.path() + ":").toUtf8() + path_);
  }
  void TearDown() override { qputenv("PATH", path_); }
  QString read(const QString& name) {
    QFile f(dir_.filePath(name));
    // A file the script never wrote reads as an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
  }
  QTemporaryDir dir_;
  QByteArray path_;
};

TEST_F(Destinations, QueuesDevicesAndFailures) {
  const QByteArray job("\x1b@Listagem\r\n\x0c");
  struct Case {
    QString destination;
    QString args;
  } cases[] = {
      {"", "-o\nraw\n-t\nListagem de Produtos\n"},
      {"LPT1", "-o\nraw\n-t\nListagem de Produtos\n"},
      {"Epson_LX300", "-o\nraw\n-t\nListagem de Produtos\n-d\nEpson_LX300\n"},
  };
  for (const Case& c : cases) {
    QString error;
    // An empty destination and LPT1 both go to the default queue without -d; any other name is
    // passed with -d.
    EXPECT_TRUE(sendJob(job, c.destination, "Listagem de Produtos", &error)) << error.toStdString();
    EXPECT_EQ(read("args"), c.args);
    EXPECT_EQ(read("job").toLatin1(), job) << "one job, whole";
  }

  QString error;
  EXPECT_FALSE(sendJob(job, "Offline", "Listagem", &error));
  // The script's own "lp: " message arrives with sendJob's prefix in front of it.
  EXPECT_EQ(error, "lp: lp: The printer or class does not exist.");

  // A path starting with / is written directly and never given to lp.
  EXPECT_TRUE(sendJob(job, dir_.filePath("device"), "Listagem"));
  EXPECT_EQ(read("device").toLatin1(), job);
  // The parent directory does not exist, so opening fails and the error begins with the path.
  EXPECT_FALSE(sendJob(job, dir_.filePath("no-dir/device"), "Listagem", &error));
  EXPECT_TRUE(error.startsWith(dir_.filePath("no-dir/device")));
}

}  // namespace
}  // namespace vexo::textprint
