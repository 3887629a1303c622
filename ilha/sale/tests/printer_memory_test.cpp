// The island's own record of the coupons its printer opened (IlhaCOO.ini)
// is the station group's to read and write, whatever the umask of the user
// who made it: the next cashier, as another user, keeps writing it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "ilha/sale/printer_memory.h"

namespace {

TEST(PrinterMemory, TheOpenedCouponsFileIsTheGroupsWhateverTheUmask) {
  QTemporaryDir dir;
  const QByteArray before = qgetenv("VEXO_PROGRAM_DIR");
  const bool wasSet = qEnvironmentVariableIsSet("VEXO_PROGRAM_DIR");
  qputenv("VEXO_PROGRAM_DIR", dir.path().toUtf8());
  const mode_t umask = ::umask(077);
  vexo::ilha::notePrinterOpened("BE0001", 12);
  ::umask(umask);
  if (wasSet) qputenv("VEXO_PROGRAM_DIR", before);
  else qunsetenv("VEXO_PROGRAM_DIR");
  struct stat file {};
  ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("IlhaCOO.ini")).constData(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0660u);
}

}  // namespace
