/*
 * Provides the state legend's texts, in two forms over the same eight pictures. The window's
 * entries put the double-click hint in parentheses inside the description and leave doubleClick
 * empty. The report's entries keep the description plain and carry the hint in doubleClick, in a
 * different order and with some names in another grammatical form ("Fechado" in the window,
 * "Fechada" in the report).
 */
#include "monitoria/app/legend.h"

namespace vexo::monitoria {

using P = StatePicture;

// The order sets the window's grid, two per row: Abastecendo and Pausa on the first row, Fechada
// and Autorizada on the second, and so on down to BicoFora and FimDeVenda.
std::vector<LegendEntry> legendWindowEntries() {
  return {
      {P::Abastecendo,
       "Abastecendo",
       "Bico Autorizado, retirado do suporte, efetuando um abastecimento. (Duplo clique Pausa abastecimento)",
       {}},
      {P::Pausa,
       "Pausa",
       "Bico estava Abastecendo, e agora se encontra em Pausa. (Duplo clique para continuar abastecimento)",
       {}},
      {P::Fechada, "Fechado", "Bomba Fechada para manutenção e/ou intervenção. (Duplo clique para abrir bomba)", {}},
      {P::Autorizada,
       "Autorizado",
       "Bico Autorizado está no suporte, pronto para afetuar abastecimento. (Duplo clique desautoriza abastecimento)",
       {}},
      {P::NaoAutorizada,
       "Não Autorizado",
       "Bico Não Autorizado está no suporte. (Duplo clique autoriza abastecimento)",
       {}},
      {P::ForaDoAr,
       "Desconhecido / Fora do Ar",
       "Problemas de comunicação entre o Zelt e a bomba, verifique as configurações e/ou as conexões.",
       {}},
      {P::BicoFora, "Bico Fora", "Bico Não Autorizado retirado do suporte. (Duplo clique autoriza abastecimento)", {}},
      {P::FimDeVenda,
       "Fim de Venda",
       "Abastecimento concluído, valores de encerrantes de bomba sendo lidos do Zelt.",
       {}},
  };
}

// The order here is the order of the report's lines. Each entry's fourth text fills the report's
// italic double-click line, including the two states that have no double click.
std::vector<LegendEntry> legendReportEntries() {
  return {
      {P::Abastecendo, "Abastecendo", "Bico Autorizado, retirado do suporte, efetuando um abastecimento.",
       "Duplo clique para interromper abastecimento."},
      {P::Autorizada, "Autorizada", "Bico Autorizado está no suporte, pronto para afetuar abastecimento.",
       "Duplo clique para desautorizar abastecimento."},
      {P::FimDeVenda, "Fim de Venda", "Abastecimento concluído, valores de encerrantes de bomba sendo lidos do Zelt.",
       "Estado temporário, sem opção de duplo clique."},
      {P::Pausa, "Pausa", "Bico estava Abastecendo, e agora se encontra em Pausa.",
       "Duplo clique para continuar abastecimento."},
      {P::NaoAutorizada, "Não Autorizada", "Bico Não Autorizado está no suporte.",
       "Duplo clique autoriza abastecimento."},
      {P::BicoFora, "Bico Fora", "Bico Não Autorizado retirado do suporte.", "Duplo clique autoriza abastecimento."},
      {P::Fechada, "Fechada", "Bomba Fechada para manutenção e/ou intervenção.", "Duplo clique para abrir bomba."},
      {P::ForaDoAr, "Desconhecido / Fora do Ar",
       "Problemas de comunicação entre o Zelt e a bomba, verifique as configurações e/ou as conexões.",
       "Não há opção de duplo clique para este estado."},
  };
}

}  // namespace vexo::monitoria
