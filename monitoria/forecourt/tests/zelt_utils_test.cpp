// The state texts, operation names and refusal messages, and the box that
// TestNoError shows for each kind of result.
#include <gtest/gtest.h>

#include "db/testing/gtest_qt.h"
#include "monitoria/forecourt/monitor_profile.h"
#include "monitoria/forecourt/zelt_utils.h"
#include "shared/program.h"
#include "shared/testing/recording_prompt.h"

namespace vexo::monitoria {
namespace {

// Only '0' to '9' have their own texts; '4', '7', 'A' and '\0' all give "Desconhecido".
TEST(ZeltUtils, StateTexts) {
  struct Case {
    char state;
    const char* text;
  } cases[] = {{'0', "Fora do Ar"},   {'1', "Não Autorizada"}, {'2', "Abastecendo"},  {'3', "Fim de Venda"},
               {'4', "Desconhecido"}, {'5', "Bico Fora"},      {'6', "Fechada"},      {'7', "Desconhecido"},
               {'8', "Pausa"},        {'9', "Autorizada"},     {'A', "Desconhecido"}, {'\0', "Desconhecido"}};
  for (const Case& c : cases) EXPECT_EQ(EstadoToStr(c.state), QString::fromUtf8(c.text)) << int(c.state);
  // The placeholder state a pump holds before its first reading also gives "Desconhecido".
  EXPECT_EQ(EstadoToStr(kStateBeforeFirstReading), "Desconhecido");
}

// Each refusal message is the function name, " - ", and a fixed text. Code 8 is the exception: its
// message is a single space. Codes 0 and 19 fall outside the table and give "Função Desconhecida"
// with an unknown-error text.
TEST(ZeltUtils, NamesAndRefusalMessagesByFunctionCode) {
  struct Case {
    int code;
    const char* name;
    const char* refusal;
  } cases[] = {
      {1, "ZeltAutorizarBico",
       "ZeltAutorizarBico - Erro nos parâmetros ou a bomba não está em estado DESAUTORAZADA OU BICOFORA."},
      {3, "ZeltPresetLitros",
       "ZeltPresetLitros - Erro nos parâmetros ou a bomba não está em estado DESAUTORAZADA OU BICOFORA."},
      {4, "ZeltAbrirBomba", "ZeltAbrirBomba - Erro nos parâmetros. Número de bomba errado ou bomba não configurada"},
      {6, "ZeltLerRtm", "ZeltLerRtm - Erro nos parâmetros. Número de bomba errado ou bomba não configurada"},
      {7, "ZeltLerPaginaTag",
       "ZeltLerPaginaTag - Erro nos parâmetros. Número de bomba errado ou bomba não configurada"},
      {8, "ZeltDescarregarDll", " "},
      {9, "ZeltProgramarPreco",
       "ZeltProgramarPreco - Erro nos parâmetros. Algum parâmetro está fora de limite ou bomba não está configurada "
       "no arquivo Zelt.ini."},
      {10, "ZeltMapearProduto",
       "ZeltMapearProduto - Erro nos parâmetros. Algum parâmetro está fora de limite ou bomba não está configurada "
       "no arquivo Zelt.ini."},
      {11, "ZeltLerEstado", "ZeltLerEstado - Erro nos parâmetros. O número de bomba é incorreto."},
      {13, "ZeltContinuarAbastecimento",
       "ZeltContinuarAbastecimento - Erro nos parâmetros. O número de bomba é incorreto."},
      {14, "ZeltAutorizarBomba",
       "ZeltAutorizarBomba - Erro nos parâmetros. O número de bomba é incorreto ou a bomba está em estado diferente "
       "de DESAUTORIZADA, BICOFORA ou PAUSA"},
      {15, "ZeltLerVenda",
       "ZeltLerVenda - Erro nos parâmetros. O número de bomba é incorreto ou a bomba está em estado FIMDEVENDA."},
      {16, "ZeltConfirmarLeituraVenda",
       "ZeltConfirmarLeituraVenda - Erro nos parâmetros. O número de bomba é incorreto ou a bomba está em estado "
       "FIMDEVENDA."},
      {17, "ZeltSetarNivelDePreco", "ZeltSetarNivelDePreco - Erro nos parâmetros."},
      {18, "ZeltLerTotais",
       "ZeltLerTotais - Erro nos parâmetros ou o comando não pode ser executado no estado atual da bomba"},
      {0, "Função Desconhecida", "Função Desconhecida - Erro Desconhecido"},
      {19, "Função Desconhecida", "Função Desconhecida - Erro Desconhecido"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FuncaoToStr(c.code), QString::fromUtf8(c.name)) << c.code;
    EXPECT_EQ(ErroParametroToStr(c.code), QString::fromUtf8(c.refusal)) << c.code;
  }
  // Since names map to codes one to one here, kLerTotais must be 18 and kAutorizarBomba 14, the
  // codes the sale tests rely on for their notices.
  EXPECT_EQ(FuncaoToStr(kLerTotais), "ZeltLerTotais");
  EXPECT_EQ(FuncaoToStr(kAutorizarBomba), "ZeltAutorizarBomba");
}

// TestNoError returns true and shows nothing only for result 0. Result 1 shows the refusal message
// of the function code, result 2 shows the communication error for any code, and any other result,
// such as 10060 or -1, shows the system-error text ending in that number.
TEST(ZeltUtils, TestNoErrorShowsTheBoxOfEveryFailedResult) {
  setCurrentProgram(monitoria::program());
  struct Case {
    int code;
    int result;
    const char* text;  // nullptr: no box
  } cases[] = {
      {kLerEstado, 0, nullptr},
      {kDescarregarDll, 1, " "},
      {kLerVenda, 1,
       "ZeltLerVenda - Erro nos parâmetros. O número de bomba é incorreto ou a bomba está em estado FIMDEVENDA."},
      {19, 1, "Função Desconhecida - Erro Desconhecido"},
      {kLerEstado, 2, "Erro de comunicação entre a dll e o servidor."},
      {kLerEstado, 10060,
       "Erro de comunicação ver winsock2.h ou winerror.h: Código de erro retornado pelo Windows: 10060"},
      {kAutorizarBomba, -1,
       "Erro de comunicação ver winsock2.h ou winerror.h: Código de erro retornado pelo Windows: -1"},
  };
  for (const Case& c : cases) {
    // A fresh prompt for each case, so boxes from earlier cases are not counted.
    vexo::testing::RecordingPrompt prompt;
    EXPECT_EQ(TestNoError(c.code, c.result), c.text == nullptr) << c.result;
    if (!c.text) {
      EXPECT_TRUE(prompt.boxes.empty());
      continue;
    }
    // Each failure shows exactly one box: an error box that asks no question, always with the same
    // title.
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].title, "Atenção :: Erro");
    EXPECT_EQ(prompt.boxes[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(prompt.boxes[0].icon, ui::Icon::Error);
    EXPECT_FALSE(prompt.boxes[0].question);
  }
}

}  // namespace
}  // namespace vexo::monitoria
