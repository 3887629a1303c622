#include "shared/log/audit_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/os/group_files.h"
#include "shared/config/config_file.h"
#include "shared/config/maker.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"
#include "base/clock/clock.h"

namespace vexo {
namespace {

QStringList header() {
  return {".LOG",
          "Quorvel Software",
          "TeleFax: " + maker::kPhone,
          "E-Mail : " + maker::kEmail,
          "Site   : " + maker::kSite,
          "Arquivo de LOG - Auditoria",
          " "};
}

// The log of a program for the month of Now.
QString logPathAt(const ProgramProfile& program, const QDateTime& now) {
  if (program.logStem.isEmpty()) return {};
  // Every save writes a line: the month's name is put together once.
  struct Named {
    QString stem;
    int month;
    QString directory, path;
  };
  static thread_local Named last{{}, 0, {}, {}};
  const QString directory = programDirectoryText();
  const int month = now.date().year() * 100 + now.date().month();
  if (last.month != month || last.stem != program.logStem || last.directory != directory)
    last = {program.logStem, month, directory, directory + "/" + program.logStem + monthTag(now.date()) + ".log"};
  return last.path;
}

// The month's log stays open between lines, so a line costs one write
// rather than an open, a write and a close (a save writes one). Each line
// goes to the file that its path names now: one removed or moved aside is
// followed by a new file, with its header.
class OpenLog {
 public:
  ~OpenLog() { close(); }

  // Appends Text; Header goes first into a file this call creates.
  bool append(const QString& path, const QByteArray& header, const QByteArray& text) {
    std::lock_guard lock(mutex_);
    bool created = false;
    if (!stillNames(path) && !open(path, &created)) return false;
    return (!created || writeAll(header)) && writeAll(text);
  }

 private:
  bool stillNames(const QString& path) const {
    struct stat now {};
    return fd_ >= 0 && path == path_ && ::stat(QFile::encodeName(path).constData(), &now) == 0 &&
           now.st_dev == device_ && now.st_ino == inode_;
  }

  bool open(const QString& path, bool* created) {
    close();
    const QByteArray name = QFile::encodeName(path);
    fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
      // Of two programs creating it at once, one writes the header.
      fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, os::kGroupFileMode);
      *created = fd_ >= 0;
      if (*created) os::shareWithGroup(fd_);  // every user of the station writes its lines
      if (fd_ < 0 && errno == EEXIST) fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    struct stat opened {};
    if (fd_ < 0 || ::fstat(fd_, &opened) != 0) {
      close();
      return false;
    }
    path_ = path;
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    return true;
  }

  bool writeAll(const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
      const ssize_t n = ::write(fd_, bytes.constData() + at, size_t(bytes.size() - at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close();  // opened again for the next line
        return false;
      }
      at += n;
    }
    return true;
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
  }

  std::mutex mutex_;
  QString path_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

OpenLog& openLog() {
  static OpenLog log;
  return log;
}

QByteArray headerText() {
  QString text;
  for (const QString& line : header()) text += line + '\n';
  return text.toUtf8();
}

}  // namespace

QString auditLogPath(const ProgramProfile& program) { return logPathAt(program, clock().now()); }

// The line goes in one write, straight to the file (nothing waits in a buffer).
void WriteLog(const QString& msg, bool stamped) {
  const ProgramProfile& program = currentProgram();
  if (!program.logEnabled) return;
  ui::BusyCursor busy;
  const QDateTime now = clock().now();
  const QString path = logPathAt(program, now);
  const QString line = stamped ? text::formatDateTime(now, u"dd/mm/yyyy hh:nn:ss") + " - " + msg + '\n'
                               : QString(program.logIndent, u' ') + "- " + msg + '\n';
  static const QByteArray kHeader = headerText();
  if (!openLog().append(path, kHeader, line.toUtf8())) {
    // The cause (another user's file, say) is what the user can act on.
    const QString cause = QString::fromLocal8Bit(std::strerror(errno));
    ui::prompt().message("Atenção", "Erro ao tentar gravar registro de LOG no arquivo: \n" + path + "\n" + cause,
                         ui::Icon::Error);
  }
}

void WriteErrorLog(const QString& erro, const QString& msg) {
  WriteLog("Erro :: " + erro, true);
  WriteLog("Msg  :: " + msg, false);
}

void WriteErrorLog(const QString& erro, const QString& msg, const QString& cause) {
  WriteErrorLog(erro, msg);
  WriteLog("Causa:: " + cause, false);
}

}  // namespace vexo
