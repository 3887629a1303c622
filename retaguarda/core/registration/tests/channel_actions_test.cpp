// The channel actions: the e-mail address with its encoded subject and body,
// and what "open" hands to the desktop.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "retaguarda/core/registration/channel_actions.h"

namespace vexo::retaguarda {
namespace {

// The address is trimmed; inside its part an accented letter is encoded as UTF-8 bytes and an
// ampersand as %26, and the body's slash is encoded too, so the only raw & left separates Subject
// from Body.
TEST(ChannelActionsTest, TheMailAddressKeepsAccentsAndAmpersandsInsideTheirPart) {
  const QUrl url = mailAddress(" joão&cia@posto.com.br ", "www.exemplo.com.br/a&b");
  const QString text = url.toString(QUrl::FullyEncoded);
  EXPECT_TRUE(text.startsWith("mailto:jo%C3%A3o%26cia@posto.com.br?Subject=E-mail%20Quorvel%20Software&Body="))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith("www.exemplo.com.br%2Fa%26b")) << text.toStdString();
  EXPECT_EQ(text.count('&'), 1) << "only the separator of subject and body";
  EXPECT_EQ(text.count('?'), 1);
}

// Openable means an http or https address, a bare www host, a mailto address, or an existing file
// that is not executable; file: URLs, other schemes, missing files and executables are refused.
TEST(ChannelActionsTest, OpensOnlyWebAndMailAddressesAndDocuments) {
  QTemporaryDir dir;
  const QString document = dir.filePath("tabela de preços.pdf");
  const QString script = dir.filePath("instala.sh");
  for (const QString& path : {document, script}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Owner-executable, the one thing that sets the script apart from the document.
  QFile(script).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  struct Case {
    QString value;
    bool opens;
  };
  const Case cases[] = {{"http://www.posto.com.br", true},
                        {"www.posto.com.br", true},
                        {"https://posto.com.br/a?b=1", true},
                        {"mailto:a@b.com", true},
                        {document, true},
                        {script, false},
                        {dir.filePath("nao existe.pdf"), false},
                        {"file:///usr/bin/xterm", false},
                        {"javascript:alert(1)", false},
                        {"ftp://posto.com.br", false},
                        {"smb://servidor/share", false}};
  for (const Case& c : cases) {
    QString refusal;
    EXPECT_EQ(openableAddress(c.value, &refusal).has_value(), c.opens) << c.value.toStdString();
    // A refusal text is written exactly when the value is refused.
    EXPECT_EQ(refusal.isEmpty(), c.opens) << c.value.toStdString();
  }
}

TEST(ChannelActionsTest, CaptionsOfTheActionLink) {
  // Kind 0 has no caption.
  EXPECT_EQ(actionCaption(0), "");
  EXPECT_EQ(actionCaption(1), "Discar número");
  EXPECT_EQ(actionCaption(2), "Enviar e-mail");
  EXPECT_EQ(actionCaption(3), "Acessar página");
}

}  // namespace
}  // namespace vexo::retaguarda
