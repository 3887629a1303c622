// The relationship history's rich text: what is written is read back the
// same, accents included; texts that are not RTF are refused.
#include <gtest/gtest.h>

#include "base/text/rtf.h"

namespace vexo::text {
namespace {

const RtfColour kGreen{0, 128, 0};
const RtfColour kBlue{0, 0, 255};

TEST(RtfTest, AHistoryOfTwoNotesWithAccentsRoundTrips) {
  // Braces, a backslash and accented letters test escaping both ways; the last paragraph has two
  // runs differing in size and bold.
  const QList<RtfParagraph> history = {
      {{"16/12/2026 14:30:00 - Atendente: JOÃO", kGreen, 10, false}},
      {{"Pediu orçamento de óleo {5W30} \\ filtro; ligar às 9h", kBlue, 10, false}},
      {{"15/11/2026 10:00:00 - Atendente: MÁRCIA", kGreen, 10, false}},
      {{"Cliente satisfeito ", kBlue, 10, false}, {"com o preço", kBlue, 12, true}},
  };
  const QString rtf = writeRtf(history);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
  // Accents must come out as escapes, so every written character is ASCII.
  for (QChar c : rtf) EXPECT_LT(c.unicode(), 128) << "RTF is 7-bit text";
  auto read = readRtf(rtf);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, history);
}

TEST(RtfTest, ReadsTheCodePageEscapesAndSkipsWhatItDoesNotShow) {
  const QString rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}}{\\colortbl ;\\red255\\green0\\blue0;}"
      "{\\*\\generator Msftedit 5.41;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs16 Atualiza\\'e7\\'e3o\\cf0\\par\n"
      "\\b Fim\\b0\\par\n}";
  auto read = readRtf(rtf);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2);
  // \fs counts half-points, so \fs16 reads as 8; the colour table's first entry is empty, so \cf1
  // is red and \cf0 the default RtfColour{}; the font table and generator groups are skipped.
  EXPECT_EQ((*read)[0], (RtfParagraph{{"Atualização", RtfColour{255, 0, 0}, 8, false}}));
  EXPECT_EQ((*read)[1], (RtfParagraph{{"Fim", RtfColour{}, 8, true}}));
}

TEST(RtfTest, RefusesWhatIsNotRtf) {
  for (const QString& text : {QString("notas antigas em texto"), QString("{\\rtf1 sem fim"), QString()})
    EXPECT_FALSE(readRtf(text)) << text.toStdString();
  // An empty history written out reads back as zero paragraphs, not as a refusal.
  ASSERT_TRUE(readRtf(writeRtf({})));
  EXPECT_TRUE(readRtf(writeRtf({}))->isEmpty());
}

}  // namespace
}  // namespace vexo::text
