/*
 * Exercises the record 60 report file. writeRecord60Report writes one master record and its
 * analytic records to a path. Registro60M_ECF, Registro60A_Qnt and Registro60A_ECF read them back
 * for a key, filling arrays with the split fields. Each test works in its own QTemporaryDir, which
 * is removed with the fixture, so no file passes from one test to the next.
 */
#include "platform/sintegra/record60_report.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo::sintegra;

namespace {

class Record60Report : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path() const { return dir.filePath("retorno.txt"); }
};

TEST_F(Record60Report, WrittenAndReadBackGivesTheSameValues) {
  Registro60MCampos master{
      "31/01/2024", "EMU00000000000000001", "1", "2D", "101", "250", "31", "2", "12345,67", "987654,32", ""};
  std::vector<Registro60ACampos> analytic{{"31/01/2024", "EMU00000000000000001", "1700", "10000,00", ""},
                                          {"31/01/2024", "EMU00000000000000001", "CANC", "45,67", ""}};
  QString error;
  ASSERT_TRUE(writeRecord60Report(path(), master, analytic, &error)) << error.toStdString();

  std::array<QString, 13> m;
  // The returned line equals what build() makes from the same input, and m receives '60', 'M' and
  // then the eleven input fields in order.
  QString line = Registro60M_ECF(path(), "1", m);
  EXPECT_EQ(line, build(master));
  std::array<QString, 13> expected{
      "60", "M", "31/01/2024", "EMU00000000000000001", "1", "2D", "101", "250", "31", "2", "12345,67", "987654,32", ""};
  EXPECT_EQ(m, expected);

  // Analytic records are counted for the key '1', and the index picks one in write order: index 1
  // is the second, CANC, and index 0 the first.
  ASSERT_EQ(Registro60A_Qnt(path(), "1"), 2);
  std::array<QString, 7> a;
  EXPECT_EQ(Registro60A_ECF(path(), "1", 1, a), build(analytic[1]));
  EXPECT_EQ(a, (std::array<QString, 7>{"60", "A", "31/01/2024", "EMU00000000000000001", "CANC", "45,67", ""}));
  Registro60A_ECF(path(), "1", 0, a);
  EXPECT_EQ(a[4], "1700");
  EXPECT_EQ(a[5], "10000,00");

  // The fields go back through the builders unchanged.
  EXPECT_EQ(build(Registro60MCampos{m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12]}), line);
}

TEST_F(Record60Report, MissingFileOrOtherLayoutFailsQuietly) {
  std::array<QString, 13> m;
  m.fill("old");
  // A missing file still returns a line, beginning '-R60M' and its message, and the array is
  // cleared: the first field, filled with 'old', comes back empty.
  EXPECT_TRUE(Registro60M_ECF(path(), "1", m).startsWith("-R60MArquivo não encontrado"));
  EXPECT_EQ(m[0], "");
  EXPECT_EQ(Registro60A_Qnt(path(), "1"), 0);
  std::array<QString, 7> a;
  EXPECT_TRUE(isErrorLine(Registro60A_ECF(path(), "1", 0, a)));

  ASSERT_TRUE(
      writeRecord60Report(path(), {"31/01/2024", "S", "1", "2D", "1", "1", "1", "1", "0", "0", ""}, {}, nullptr));
  EXPECT_EQ(Registro60A_Qnt(path(), "1"), 0);
  // A file written for key '1' but asked for key '2' is reported as an unknown report layout, not
  // as a missing file.
  EXPECT_TRUE(Registro60M_ECF(path(), "2", m).startsWith("-R60MFormato de relatório desconhecido"));
  EXPECT_TRUE(isErrorLine(Registro60A_ECF(path(), "1", 0, a)));
}

TEST_F(Record60Report, ARecordThatCannotBeBuiltLeavesTheFileAsItWas) {
  ASSERT_TRUE(
      writeRecord60Report(path(), {"31/01/2024", "S", "1", "2D", "1", "1", "1", "1", "0", "0", ""}, {}, nullptr));
  QString error;
  // The bad date is refused before anything is written, so the earlier file survives, as the
  // read-back below shows.
  EXPECT_FALSE(writeRecord60Report(path(), {"bad", "S", "1", "2D", "1", "1", "1", "1", "0", "0", ""}, {}, &error));
  EXPECT_EQ(error.toStdString(), "Campo Emissao: data inválida \"bad\"");
  std::array<QString, 13> m;
  Registro60M_ECF(path(), "1", m);
  EXPECT_EQ(m[2], "31/01/2024");
}

}  // namespace
