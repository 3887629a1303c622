#include "platform/report/layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vexo::report {

int Context::row(int level) const { return level >= 0 && level < depth() ? rows_[size_t(level)] : -1; }

qint64 Context::total(const QString& name) const { return totals_ ? totals_->value(name, 0) : 0; }

namespace {

constexpr double kEps = 1e-6;

bool shown(const Predicate& p, const Context& c) { return !p || p(c); }

bool allBlank(const QStringList& lines) {
  return std::all_of(lines.begin(), lines.end(), [](const QString& l) { return l.trimmed().isEmpty(); });
}

// One band (or bands kept together) resolved for the current row: what it
// draws relative to its top, and the heights where it may be cut.
struct Resolved {
  double height = 0;
  std::vector<PlacedBand> parts;  // tops relative to the block
  std::vector<Item> items;        // rects relative to the block
  std::vector<double> breaks;     // ascending, inside (0, height)
};

bool straddles(const Item& it, double y) {
  if (y <= it.rect.top() + kEps || y >= it.rect.bottom() - kEps) return false;
  if (it.kind != Item::Kind::Lines) return true;
  double steps = (y - it.rect.top()) / it.lineHeight;
  return std::abs(steps - std::round(steps)) > 1e-4;
}

// Heights where a cut leaves every item whole: item edges and memo line
// boundaries that no other item spans.
std::vector<double> safeBreaks(const std::vector<Item>& items, double height) {
  std::vector<double> candidates;
  for (const Item& it : items) {
    candidates.push_back(it.rect.top());
    candidates.push_back(it.rect.bottom());
    if (it.kind == Item::Kind::Lines)
      for (int i = 1; i < it.lines.size(); ++i) candidates.push_back(it.rect.top() + i * it.lineHeight);
  }
  std::sort(candidates.begin(), candidates.end());
  std::vector<double> breaks;
  for (double y : candidates) {
    if (y <= kEps || y >= height - kEps) continue;
    if (!breaks.empty() && y - breaks.back() < kEps) continue;
    if (std::none_of(items.begin(), items.end(), [y](const Item& it) { return straddles(it, y); })) breaks.push_back(y);
  }
  return breaks;
}

// Puts b below a, so both land on one page when they can.
void append(Resolved& a, Resolved b) {
  double offset = a.height;
  if (offset > kEps) a.breaks.push_back(offset);
  for (double y : b.breaks) a.breaks.push_back(y + offset);
  for (PlacedBand& p : b.parts) {
    p.top += offset;
    a.parts.push_back(std::move(p));
  }
  for (Item& it : b.items) {
    it.rect.translate(0, offset);
    a.items.push_back(std::move(it));
  }
  a.height += b.height;
}

}  // namespace

QSizeF paperSize(const PageSetup& page) {
  QSizeF size = QPageSize(page.size).size(QPageSize::Millimeter);
  return page.orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QStringList wrapLine(const QString& line, double width, const Font& font, const TextMetrics& metrics) {
  auto fits = [&](const QString& s) { return metrics.width(font, s) <= width + kEps; };
  if (width <= 0 || fits(line)) return {line};
  QStringList out;
  QString rest = line;
  while (!rest.isEmpty() && !fits(rest)) {
    int cut = -1;
    for (int i = rest.indexOf(' ', 1); i > 0; i = rest.indexOf(' ', i + 1)) {
      QString head = rest.left(i);
      if (head.trimmed().isEmpty()) continue;  // keep leading blanks with the first word
      if (!fits(head)) break;
      cut = i;
    }
    if (cut > 0) {
      out << rest.left(cut);
      while (cut < rest.size() && rest[cut] == ' ') ++cut;
    } else {  // one word wider than the line: break inside it
      cut = 1;
      while (cut < rest.size() && fits(rest.left(cut + 1))) ++cut;
      out << rest.left(cut);
    }
    rest = rest.mid(cut);
  }
  if (!rest.isEmpty()) out << rest;
  return out;
}

class Pass {
 public:
  Pass(const Report& report, const TextMetrics& metrics)
      : report_(report), metrics_(metrics), margins_(report.page.margins) {
    ctx_.totals_ = &totals_;
    layout_.paper = paperSize(report.page);
  }

  Layout run() {
    openPage();
    for (const DataBand& band : report_.data) runData(band);
    if (report_.summary)
      if (auto r = resolve(*report_.summary)) place(std::move(*r));
    flushHeld();
    finish();
    return std::move(layout_);
  }

 private:
  void runData(const DataBand& band) {
    int rows = band.rows ? band.rows(ctx_) : 1;
    if (rows <= 0) return;
    for (const Sum& sum : band.sums)
      if (sum.perGroup) totals_[sum.name] = 0;
    for (const Band& header : band.header)
      if (auto r = resolve(header)) hold(std::move(*r));
    for (int row = 0; row < rows; ++row) {
      ctx_.rows_.push_back(row);
      // The row's own amounts count in its band; a band that stays off adds nothing.
      addSums(band, +1);
      if (auto r = resolve(band.detail)) band.detail.keepWithNext ? hold(std::move(*r)) : place(std::move(*r));
      else addSums(band, -1);
      for (const DataBand& child : band.children) runData(child);
      ctx_.rows_.pop_back();
    }
    for (const Band& footer : band.footer)
      if (auto r = resolve(footer)) footer.keepWithNext ? hold(std::move(*r)) : place(std::move(*r));
  }

  void addSums(const DataBand& band, int sign) {
    for (const Sum& sum : band.sums)
      if (sum.amount) totals_[sum.name] += sign * sum.amount(ctx_);
  }

  std::optional<Resolved> resolve(const Band& band) {
    if (!shown(band.visible, ctx_)) return std::nullopt;
    std::vector<Item> items;
    std::vector<double> designBottom, extra;  // per item: where it ended as designed, how much it grew
    bool anyData = false;
    for (const Element& e : band.elements) {
      if (!shown(e.visible, ctx_)) continue;
      Item it;
      it.rect = e.rect;
      it.font = e.font;
      it.align = e.align;
      it.color = e.color;
      it.fill = e.fill;
      it.penWidth = e.penWidth;
      it.system = e.system;
      bool empty = false;
      switch (e.kind) {
        case Element::Kind::Text:
          it.kind = Item::Kind::Text;
          if (e.text) it.text = e.text(ctx_);
          empty = it.text.isEmpty() && e.system == SystemValue::None;
          break;
        case Element::Kind::Memo: {
          it.kind = Item::Kind::Lines;
          QStringList given = e.lines ? e.lines(ctx_) : QStringList{};
          empty = allBlank(given);
          if (empty) break;
          for (const QString& line : given) it.lines << wrapLine(line, e.rect.width(), e.font, metrics_);
          it.lineHeight = metrics_.lineHeight(e.font);
          it.rect.setHeight(std::max(e.rect.height(), it.lines.size() * it.lineHeight));
          break;
        }
        case Element::Kind::Rule:
          it.kind = Item::Kind::Rule;
          break;
        case Element::Kind::Box:
          it.kind = Item::Kind::Box;
          break;
        case Element::Kind::Picture:
          it.kind = Item::Kind::Picture;
          if (e.image) it.image = e.image(ctx_);
          empty = it.image.isNull();
          break;
      }
      anyData = anyData || (e.data && !empty);
      if (empty) continue;
      designBottom.push_back(e.rect.bottom());
      extra.push_back(it.rect.height() - e.rect.height());
      items.push_back(std::move(it));
    }
    if (band.hideWhenEmpty && !anyData) return std::nullopt;

    // Whatever lies below a memo moves down by as much as the memo grew
    // (and moved); taken from the top, so memos below memos add up.
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return items[a].rect.top() < items[b].rect.top(); });
    std::vector<double> shift(items.size(), 0);
    double grown = 0;
    for (size_t n = 0; n < order.size(); ++n) {
      size_t i = order[n];
      for (size_t m = 0; m < n; ++m) {
        size_t above = order[m];
        if (extra[above] > kEps && designBottom[above] <= items[i].rect.top() + kEps)
          shift[i] = std::max(shift[i], shift[above] + extra[above]);
      }
      grown = std::max(grown, shift[i] + extra[i]);
    }
    for (size_t i = 0; i < items.size(); ++i) items[i].rect.translate(0, shift[i]);

    Resolved r;
    r.height = band.height + grown;
    for (const Item& it : items) r.height = std::max(r.height, it.rect.bottom());
    r.parts.push_back({band.name, 0, r.height});
    r.breaks = safeBreaks(items, r.height);
    r.items = std::move(items);
    return r;
  }

  void hold(Resolved r) {
    if (held_) append(*held_, std::move(r));
    else held_ = std::move(r);
  }

  void flushHeld() {
    if (!held_) return;
    Resolved r = std::move(*held_);
    held_.reset();
    place(std::move(r));
  }

  // Places a band in the body: on this page when it fits, else on the next;
  // a band taller than a whole page is cut at its safe heights.
  void place(Resolved r) {
    if (held_) {
      Resolved block = std::move(*held_);
      held_.reset();
      append(block, std::move(r));
      r = std::move(block);
    }
    if (y_ + r.height > bodyBottom_ + kEps && (pageHasBody() || r.height <= freshRoom() + kEps)) openPage();
    double from = 0;
    for (;;) {
      double room = bodyBottom_ - y_;
      if (r.height - from <= room + kEps || room <= kEps) {  // no room at all: let it run over
        putSlice(r, from, r.height);
        y_ += r.height - from;
        break;
      }
      auto it = std::upper_bound(r.breaks.begin(), r.breaks.end(), from + room + kEps);
      double cut = it != r.breaks.begin() && *std::prev(it) > from + kEps ? *std::prev(it) : -1;
      if (cut < 0) {
        if (pageHasBody()) {  // nothing safe fits below what is here: try a fresh page
          openPage();
          continue;
        }
        cut = from + room;  // not even on a fresh page: cut where the page ends
      }
      putSlice(r, from, cut);
      openPage();
      from = cut;
    }
  }

  bool pageHasBody() const { return y_ > bodyTop_ + kEps; }

  // Height the body has on a page after the first.
  double freshRoom() {
    auto height = [&](const std::optional<Band>& band) {
      std::optional<Resolved> r = band ? resolve(*band) : std::nullopt;
      return r ? r->height : 0.0;
    };
    return layout_.paper.height() - margins_.top() - margins_.bottom() - height(report_.pageFooter) -
           height(report_.pageHeader) - height(report_.columnHeader);
  }

  // Draws the part [from, to) of a block at the current height of this page.
  void putSlice(const Resolved& r, double from, double to) {
    Page& page = layout_.pages.back();
    bool last = to >= r.height - kEps;
    auto inSlice = [&](double top) { return top >= from - kEps && (top < to - kEps || (last && top <= to + kEps)); };
    QPointF offset(margins_.left(), y_ - from);
    for (const PlacedBand& p : r.parts) {
      double top = std::max(p.top, from), bottom = std::min(p.top + p.height, to);
      if (bottom > top + kEps || (p.height <= kEps && inSlice(p.top)))
        page.bands.push_back({p.name, top - from + y_, bottom - top});
    }
    for (const Item& it : r.items) {
      if (it.kind == Item::Kind::Lines) {
        Item part = it;
        part.lines.clear();
        int first = -1;
        for (int i = 0; i < it.lines.size(); ++i)
          if (inSlice(it.rect.top() + i * it.lineHeight)) {
            if (first < 0) first = i;
            part.lines << it.lines[i];
          }
        if (part.lines.isEmpty()) continue;
        double top = it.rect.top() + first * it.lineHeight;
        part.rect = QRectF(it.rect.left(), top, it.rect.width(),
                           std::min(it.rect.bottom(), top + part.lines.size() * it.lineHeight) - top);
        part.rect.translate(offset);
        page.items.push_back(std::move(part));
      } else if (inSlice(it.rect.top())) {
        page.items.push_back(it);
        page.items.back().rect.translate(offset);
      }
    }
  }

  // Draws a band at a fixed height of the page (headers, footer).
  double placeAt(const Resolved& r, double top) {
    double saved = y_;
    y_ = top;
    putSlice(r, 0, r.height);
    y_ = saved;
    return r.height;
  }

  void openPage() {
    layout_.pages.emplace_back();
    Page& page = layout_.pages.back();
    bool first = layout_.pages.size() == 1;
    bodyBottom_ = layout_.paper.height() - margins_.bottom();
    std::optional<Resolved> footer = report_.pageFooter ? resolve(*report_.pageFooter) : std::nullopt;
    if (footer) {
      bodyBottom_ -= footer->height;
      placeAt(*footer, bodyBottom_);
    }
    footerSize_.push_back({page.items.size(), page.bands.size()});
    y_ = margins_.top();
    auto header = [&](const std::optional<Band>& band, bool wanted) {
      if (!band || !wanted) return;
      if (auto r = resolve(*band)) y_ += placeAt(*r, y_);
    };
    header(report_.pageHeader, !first || report_.pageHeaderOnFirstPage);
    header(report_.title, first);
    header(report_.columnHeader, true);
    bodyTop_ = y_;
  }

  void finish() {
    QDateTime now = report_.now ? report_.now() : QDateTime::currentDateTime();
    int count = int(layout_.pages.size());
    const QString pages = QString::number(count);
    auto fill = [](QString& pattern, const QString& value) { pattern.replace(QLatin1String("%1"), value); };
    for (int p = 0; p < count; ++p)
      for (Item& it : layout_.pages[size_t(p)].items) switch (it.system) {
          case SystemValue::None:
            break;
          case SystemValue::PageNumber:
            fill(it.text, QString::number(p + 1));
            it.text.replace(QLatin1String("%2"), pages);
            break;
          case SystemValue::PageCount:
            fill(it.text, pages);
            break;
          case SystemValue::Date:
            fill(it.text, now.date().toString(QStringLiteral("dd/MM/yyyy")));
            break;
          case SystemValue::DateTime:
            fill(it.text, now.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
            break;
        }
    if (!report_.pageFooterOnLastPage) {  // the footer is what was drawn first on the page
      Page& last = layout_.pages.back();
      auto [items, bands] = footerSize_.back();
      last.items.erase(last.items.begin(), last.items.begin() + long(items));
      last.bands.erase(last.bands.begin(), last.bands.begin() + long(bands));
    }
  }

  const Report& report_;
  const TextMetrics& metrics_;
  QMarginsF margins_;
  Context ctx_;
  QHash<QString, qint64> totals_;
  Layout layout_;
  std::optional<Resolved> held_;
  std::vector<std::pair<size_t, size_t>> footerSize_;  // per page: the footer's items and bands
  double y_ = 0;
  double bodyBottom_ = 0;
  double bodyTop_ = 0;  // where this page's body starts, below its headers
};

Layout layOut(const Report& report, const TextMetrics& metrics) { return Pass(report, metrics).run(); }

QStringList pageTexts(const Page& page) {
  struct Piece {
    double top, left;
    QString text;
  };
  std::vector<Piece> pieces;
  for (const Item& it : page.items) {
    if (it.kind == Item::Kind::Text && !it.text.isEmpty()) pieces.push_back({it.rect.top(), it.rect.left(), it.text});
    if (it.kind == Item::Kind::Lines)
      for (int i = 0; i < it.lines.size(); ++i)
        pieces.push_back({it.rect.top() + i * it.lineHeight, it.rect.left(), it.lines[i]});
  }
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.top < b.top; });
  // Pieces whose tops lie within half a millimetre of a line's first piece read as that line.
  for (auto line = pieces.begin(); line != pieces.end();) {
    auto end = std::find_if(line, pieces.end(), [&](const Piece& p) { return p.top - line->top >= 0.5; });
    std::stable_sort(line, end, [](const Piece& a, const Piece& b) { return a.left < b.left; });
    line = end;
  }
  QStringList out;
  for (const Piece& p : pieces) out << p.text;
  return out;
}

}  // namespace vexo::report
