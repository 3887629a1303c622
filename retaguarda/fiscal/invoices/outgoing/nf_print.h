#pragma once
// The printing of an outgoing note on the station's pre-printed invoice form,
// placed by the form's layout (nf_layout.h): the page of 110 lines of 140
// columns at 17 characters per inch and 8 lines per inch, without accents.
//
// The printing reads the note as the invoice window holds it at the moment
// of printing (its unsaved values too): the window hands its OutgoingNote,
// printedTexts gives the texts its fields show, and printOutgoingNote
// prints them.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>
#include <vector>

#include "platform/textprint/text_document.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_layout.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_store.h"

class QWidget;

namespace vexo::fiscal {

// One row of the item list, as its cells show it.
struct NoteItemTexts {
  QString reference;  // REF_PRODUTOS
  QString product;    // the product's name
  QString ncm;        // "C.T." (CODIGO_NCM)
  QString sitTrib;    // "Sit. Trib."
  QString unit;
  QString quantity, unitPrice, subtotal;  // "0.00"-style texts of the list
  QString icmsRate, ipiRate, ipiValue;
};

// The invoice window's fields as it shows them. Amounts are the entries' texts
// (their general form: "120", "12,3"). Empty dates are not filled.
struct OutgoingNoteTexts {
  QString numNf;  // "Nº Nota:"
  QString naturezaOperacao;
  QString cfop;  // the code the CFOP box shows (empty when none)
  QString ieSubstTrib;
  QDate emissao;                  // "Data Emissão:"
  QDate saida;                    // "Data Saída:"
  bool horaSaidaChecked = false;  // the exit-time picker's tick
  QTime horaSaida;

  // The customer.
  QString nome, cnpjCpf, endereco, bairro, cep, municipio, foneFax, uf, inscEstadual;
  QDate vencimento;

  std::vector<NoteItemTexts> items;  // from the top of the list
  QString desconto;                  // "Desconto:"

  // Taxes and totals.
  QString baseIcms, valorIcms, baseIcmsSubst, valorIcmsSubst, valorTotalProduto;
  QString valorFrete, valorSeguro, outrasDespesas, valorIpi, valorTotalNf;

  // The carrier and the goods carried.
  QString transpNome;
  QString fretePorConta;  // the combo's text: "[1] - Emitente", "[2] - Destinatário" or empty
  QString transpPlaca, transpPlacaUf, transpCnpjCpf, transpEndereco, transpMunicipio, transpUf, transpIe;
  QString transpQuantidade, transpEspecie, transpMarca, transpNumero, transpPesoBruto, transpPesoLiquido;

  QStringList dadosAdicionais;  // the memo's lines
};

// The note's texts as the window's fields show them: amounts in their general
// form ("120", "12,3"), the items as the list shows them, the lists' texts.
OutgoingNoteTexts printedTexts(const OutgoingNote& note);

// The refusal of a note with more items than the form holds; empty when it fits.
std::optional<QString> itemLimitRefusal(const OutgoingNoteTexts& note, const NfLayout& layout);

// The page set up for the form (title: the document's and the preview's).
textprint::PageSetup invoicePage(const QString& title);

// The printed page of the note: every field the layout switches on at its
// place. `refuse` hears the message of each text refused for its position
// (a box holding 0), which is left out.
textprint::TextDocument outgoingNotePage(const OutgoingNoteTexts& note, const NfLayout& layout,
                                         std::function<void(const QString&)> refuse = {});

// The layout's own preview: a sample text at each field's place.
textprint::TextDocument layoutSamplePage(const NfLayout& layout, std::function<void(const QString&)> refuse = {});

// Sends a page to the invoice printer, [NOTAFISCAL] Impressora of the
// configuration file (empty or "LPT1": the default print queue; a path: a
// device or file; other names: a print queue). A failure is shown in a box;
// the result says whether the page went.
bool sendToInvoicePrinter(const textprint::TextDocument& page);

// Prints the note as the invoice window's command does: refuses a note with
// too many items, asks "Imprimir Nota Fiscal?", prints the page (to the
// preview first when `preview`), then asks "A impressão foi feita
// corretamente?". True when the operator answered Yes to that last question;
// marking the note printed is the caller's.
bool printOutgoingNote(QWidget* parent, const OutgoingNoteTexts& note, const NfLayout& layout, bool preview);

}  // namespace vexo::fiscal
