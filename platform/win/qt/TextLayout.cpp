#include "platform/win/qt/TextLayout.h"

#include <algorithm>

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }
// Ideographs and kana break anywhere, as in Chinese text without spaces.
bool IsCjk(char16_t c) { return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF); }

struct Line {
  int begin = 0;       // display index of the first character
  int contentEnd = 0;  // end of the drawn characters (trailing blanks left out)
  int end = 0;         // end including trailing blanks and the line break
};

}  // namespace

int TextWidth(ITextMetrics& metrics, const LOGFONTW& font, std::u16string_view text, int extra) {
  if (text.empty()) return 0;
  return int(metrics.Extent(font, text).cx) + extra * int(text.size());
}

TextLayoutResult LayoutText(const TextLayoutInput& in, ITextMetrics& m) {
  const UINT f = in.format;
  const bool single = f & DT_SINGLELINE;
  const bool wrap = (f & DT_WORDBREAK) && !single;
  const bool calc = f & DT_CALCRECT;
  TextLayoutResult out;

  // Mnemonic prefixes: "&x" underlines x, "&&" shows one "&". `orig` maps each
  // shown character back to its input index.
  std::u16string disp;
  std::vector<int> orig;
  std::vector<int> mnemonicAt;  // display indexes of underlined characters
  const std::u16string_view text = in.text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (!(f & DT_NOPREFIX) && c == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        disp += u'&';
        orig.push_back(int(i));
        ++i;
        continue;
      }
      if (i + 1 < text.size()) mnemonicAt.push_back(int(disp.size()));
      continue;
    }
    disp += c;
    orig.push_back(int(i));
  }
  orig.push_back(int(text.size()));

  const int n = int(disp.size());
  const int avail = std::max(0, int(in.rect.right - in.rect.left) - in.leftMargin - in.rightMargin);
  auto width = [&](int b, int e) { return TextWidth(m, in.font, std::u16string_view(disp).substr(b, e - b), in.charExtra); };

  // Paragraphs, then lines.
  std::vector<Line> lines;
  int pos = 0;
  while (true) {
    int pend = pos, next = pos;
    if (single) {
      pend = next = n;
    } else {
      while (pend < n && disp[pend] != u'\n' && disp[pend] != u'\r') ++pend;
      next = pend;
      if (next < n && disp[next] == u'\r') ++next;
      if (next < n && disp[next] == u'\n' && (next == pend || disp[next - 1] == u'\r')) ++next;
    }
    if (!wrap) {
      lines.push_back({pos, pend, next});
    } else {
      int start = pos;
      if (start == pend) lines.push_back({pos, pend, next});
      while (start < pend) {
        int lineEnd = start, contentEnd = start;  // last accepted break
        int k = start;
        bool first = true;
        while (k < pend) {
          // One segment: a CJK character, or a word; then its trailing blanks.
          int segEnd = k;
          if (IsCjk(disp[segEnd])) ++segEnd;
          else
            while (segEnd < pend && !IsSpace(disp[segEnd]) && !IsCjk(disp[segEnd])) ++segEnd;
          int withBlanks = segEnd;
          while (withBlanks < pend && IsSpace(disp[withBlanks])) ++withBlanks;
          if (width(start, segEnd) <= avail || first) {
            if (width(start, segEnd) > avail && first && (f & DT_EDITCONTROL) && segEnd > start + 1) {
              // A word wider than the line breaks between characters in edit-control mode.
              int fit = std::max(1, m.Fit(in.font, std::u16string_view(disp).substr(start, segEnd - start), avail));
              while (fit > 1 && width(start, start + fit) > avail) --fit;
              contentEnd = lineEnd = start + fit;
              break;
            }
            contentEnd = segEnd;
            lineEnd = withBlanks;
            k = withBlanks;
            first = false;
            if (width(start, segEnd) > avail) break;
          } else {
            break;
          }
        }
        lines.push_back({start, contentEnd, lineEnd >= pend ? next : lineEnd});
        start = lineEnd;
      }
    }
    if (single || next >= n) {
      // A text ending in a line break has no further (empty) line.
      break;
    }
    pos = next;
  }

  TEXTMETRICW tm = m.Metrics(in.font);
  out.lineHeight = tm.tmHeight + ((f & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const int lh = out.lineHeight;

  // In edit-control mode a partly visible last line is not shown.
  int shown = int(lines.size());
  if ((f & DT_EDITCONTROL) && !calc && !single) {
    int h = in.rect.bottom - in.rect.top;
    shown = std::min(shown, std::max(0, h / std::max(1, lh)));
  }

  int maxWidth = 0;
  const int left = in.rect.left + in.leftMargin, right = in.rect.right - in.rightMargin;
  for (int i = 0; i < shown; ++i) {
    const Line& L = lines[std::size_t(i)];
    TextRun run;
    run.text = disp.substr(std::size_t(L.begin), std::size_t(L.contentEnd - L.begin));
    for (int at : mnemonicAt)
      if (at >= L.begin && at < L.contentEnd) run.mnemonic = at - L.begin;
    int w = width(L.begin, L.contentEnd);
    bool last = i == int(lines.size()) - 1 || i == shown - 1;
    if ((f & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) && w > avail && last) {
      // Cut so that the text with "..." fits; a word before the end is only clipped.
      const std::u16string dots = u"...";
      int dotsW = TextWidth(m, in.font, dots, in.charExtra);
      int keep = int(run.text.size());
      while (keep > 0 && TextWidth(m, in.font, std::u16string_view(run.text).substr(0, keep), in.charExtra) + dotsW > avail)
        --keep;
      run.text = run.text.substr(0, std::size_t(keep)) + dots;
      if (run.mnemonic >= keep) run.mnemonic = -1;
      w = TextWidth(m, in.font, run.text, in.charExtra);
    }
    maxWidth = std::max(maxWidth, w);
    if (f & DT_CENTER) run.x = left + (avail - w) / 2;
    else if (f & DT_RIGHT) run.x = right - w;
    else run.x = left;
    if (single && (f & DT_VCENTER)) run.y = in.rect.top + (in.rect.bottom - in.rect.top - lh) / 2;
    else if (single && (f & DT_BOTTOM)) run.y = in.rect.bottom - lh;
    else run.y = in.rect.top + i * lh;
    out.runs.push_back(std::move(run));
  }

  out.rect = in.rect;
  if (calc) {
    out.rect.right = in.rect.left + in.leftMargin + maxWidth + in.rightMargin;
    out.rect.bottom = in.rect.top + shown * lh;
  }
  if (single && (f & (DT_VCENTER | DT_BOTTOM)) && !calc && !out.runs.empty())
    out.height = out.runs[0].y - in.rect.top + lh;
  else
    out.height = shown * lh;
  out.consumed = shown == int(lines.size()) ? int(text.size()) : (shown == 0 ? 0 : orig[std::size_t(lines[std::size_t(shown - 1)].end)]);
  return out;
}
