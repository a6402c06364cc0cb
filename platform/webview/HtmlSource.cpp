/*
 * Scans HTML text with a small tag reader and cuts or rewrites pieces of it by character offsets,
 * without building a document tree. NextTag reads one tag at a time, MatchingEnd counts nesting
 * from a start tag to its end tag, and the functions that search or rewrite a page loop over these
 * two, each time going on from an offset past the last tag read. The rewriting functions copy the
 * text between their edits unchanged from the source.
 */
#include "platform/webview/HtmlSource.h"

#include <QRegularExpression>
#include <QStringList>

namespace htmlsource {
namespace {

struct Tag {
  int start = -1;  // '<'
  int end = -1;    // one past '>'
  QString name;    // lower case
  bool closing = false;
};

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_'; }

// The next tag at or after `from`; comments and declarations are skipped.
bool NextTag(const QString& html, int from, Tag* tag) {
  const int n = int(html.size());
  for (int i = html.indexOf(u'<', from); i >= 0 && i < n; i = html.indexOf(u'<', i + 1)) {
    if (html.mid(i, 4) == u"<!--") {
      const int close = html.indexOf(u"-->", i + 4);
      // An unclosed comment hides the rest of the text, so there is no further tag.
      if (close < 0) return false;
      // This is the '>' of "-->", so the loop's i + 1 resumes just past the comment.
      i = close + 2;
      continue;
    }
    int p = i + 1;
    bool closing = false;
    if (p < n && html[p] == u'/') closing = true, ++p;
    // A '<' with no letter after it, as in "a < b" or a doctype, starts no tag; the search goes on
    // from the next '<'.
    if (p >= n || !html[p].isLetter()) continue;
    const int nameStart = p;
    while (p < n && IsNameChar(html[p])) ++p;
    QString name = html.mid(nameStart, p - nameStart).toLower();
    QChar quote;
    for (; p < n; ++p) {
      const QChar c = html[p];
      // Inside a quoted value '>' does not end the tag: <a title="x>y"> ends at its second '>'.
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
      } else if (c == u'"' || c == u'\'') {
        // Only a quote that opens a value counts (after '='): "don't" in loose text does not.
        int q = p - 1;
        while (q > nameStart && html[q].isSpace()) --q;
        if (html[q] == u'=') quote = c;
      } else if (c == u'>') {
        break;
      }
    }
    // A tag cut off by the end of the text is no tag, and *tag keeps its former content.
    if (p >= n) return false;
    tag->start = i;
    tag->end = p + 1;
    tag->name = name;
    tag->closing = closing;
    return true;
  }
  return false;
}

bool IsVoid(const QString& name) {
  static const QStringList kVoid = {u"area"_qs, u"base"_qs, u"br"_qs, u"col"_qs, u"embed"_qs, u"hr"_qs,
                                    u"img"_qs, u"input"_qs, u"link"_qs, u"meta"_qs, u"param"_qs,
                                    u"source"_qs, u"track"_qs, u"wbr"_qs};
  return kVoid.contains(name);
}

// Elements whose content is raw text: tags inside them are not tags.
bool IsRawText(const QString& name) { return name == u"script" || name == u"style"; }

// One past the end tag matching the start tag `open`, with the end tag's start in *closeStart;
// -1 when it is missing.
int MatchingEnd(const QString& html, const Tag& open, int* closeStart) {
  // Counts tags of the same name and no others, so an unclosed <p> inside does no harm. In
  // <div><div></div></div> the depth goes 1, 2, 1, 0 and the last tag is the match.
  int depth = 1;
  Tag t;
  int from = open.end;
  if (IsRawText(open.name)) {
    const int close = html.indexOf(u"</"_qs + open.name, from, Qt::CaseInsensitive);
    if (close < 0) return -1;
    *closeStart = close;
    const int gt = html.indexOf(u'>', close);
    return gt < 0 ? -1 : gt + 1;
  }
  while (NextTag(html, from, &t)) {
    from = t.end;
    if (t.name != open.name) {
      if (!t.closing && IsRawText(t.name)) {
        const int close = html.indexOf(u"</"_qs + t.name, from, Qt::CaseInsensitive);
        if (close < 0) return -1;
        // Resumes at the raw element's own end tag, which the next round reads and passes over as
        // a tag of another name.
        from = close;
      }
      continue;
    }
    // The character before '>'. A tag has at least three characters, so the index is in range; a
    // tag like <div/> leaves the depth alone.
    const bool selfClosed = html[t.end - 2] == u'/';
    if (!t.closing && !selfClosed) ++depth;
    else if (t.closing && --depth == 0) {
      *closeStart = t.start;
      return t.end;
    }
  }
  return -1;
}

}  // namespace

QString AttributeValue(const QString& tag, const QString& name) {
  // name = "v" | 'v' | v, preceded by a space so "data-id" never matches "id".
  const QRegularExpression re(u"[\\s\"']"_qs + QRegularExpression::escape(name) +
                                  u"\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"_qs,
                              QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(tag);
  if (!m.hasMatch()) return QString();
  // One group per quoting style. A group that took no part has start -1, so testing the start lets
  // id="" come back as found but empty.
  for (int g = 1; g <= 3; ++g)
    if (m.capturedStart(g) >= 0) return m.captured(g);
  return QString();
}

// The first start tag in document order with this id decides, and *begin and *end are written on
// success alone.
bool FindElementContent(const QString& html, const QString& id, int* begin, int* end) {
  Tag t;
  int from = 0;
  while (NextTag(html, from, &t)) {
    from = t.end;
    if (t.closing) continue;
    const QString text = html.mid(t.start, t.end - t.start);
    if (AttributeValue(text, u"id"_qs) != id) {
      // Script and style text is jumped over, so markup inside a script's strings is not taken for
      // an element.
      if (IsRawText(t.name)) {
        const int close = html.indexOf(u"</"_qs + t.name, from, Qt::CaseInsensitive);
        if (close < 0) return false;
        from = close;
      }
      continue;
    }
    if (IsVoid(t.name) || text.endsWith(u"/>")) return false;
    int closeStart = -1;
    if (MatchingEnd(html, t, &closeStart) < 0) return false;
    *begin = t.end;
    *end = closeStart;
    return true;
  }
  return false;
}

QString BodyOf(const QString& html) {
  Tag t;
  int from = 0;
  while (NextTag(html, from, &t)) {
    from = t.end;
    if (t.closing || t.name != u"body") continue;
    int closeStart = -1;
    // Without an end tag the body runs to the end of the text.
    if (MatchingEnd(html, t, &closeStart) < 0) return html.mid(t.end);
    return html.mid(t.end, closeStart - t.end);
  }
  return html;
}

QString InlineFrames(const QString& html, const std::function<QString(const QString& src)>& load) {
  QString out;
  Tag t;
  int from = 0, copied = 0;
  while (NextTag(html, from, &t)) {
    from = t.end;
    if (t.closing || t.name != u"iframe") continue;
    const QString text = html.mid(t.start, t.end - t.start);
    const QString page = load(AttributeValue(text, u"src"_qs));
    // The frame's markup stays in the output, because `copied` has not moved past it.
    if (page.isNull()) continue;
    int closeStart = -1;
    int after = MatchingEnd(html, t, &closeStart);
    // Without an end tag the start tag alone is replaced, and the text after it is kept.
    if (after < 0) after = t.end;
    QString div = u"<div"_qs;
    for (const QString& attr : {u"id"_qs, u"name"_qs}) {
      const QString v = AttributeValue(text, attr);
      if (!v.isNull()) div += u" "_qs + attr + u"=\""_qs + v.toHtmlEscaped() + u"\""_qs;
    }
    out += html.mid(copied, t.start - copied) + div + u">"_qs + BodyOf(page) + u"</div>"_qs;
    // Scanning resumes in the source text after the frame, not in the inserted body, so frames
    // inside a loaded page are not inlined in turn.
    copied = from = after;
  }
  return out + html.mid(copied);
}

// With prefix "p:", <a href="#"><img id="b1"></a> gets href="#p:b1". An anchor that has no end
// tag, or no id inside or on itself, stays as written.
QString MarkInPageAnchors(const QString& html, const QString& prefix) {
  QString out;
  Tag t;
  int from = 0, copied = 0;
  while (NextTag(html, from, &t)) {
    from = t.end;
    if (t.closing || t.name != u"a") continue;
    const QString text = html.mid(t.start, t.end - t.start);
    if (AttributeValue(text, u"href"_qs) != u"#") continue;
    int closeStart = -1;
    if (MatchingEnd(html, t, &closeStart) < 0) continue;
    QString id;
    Tag inner;
    // Reads tags from the anchor's start tag up to its end tag and stops at the first id that is
    // not empty.
    for (int p = t.end; NextTag(html, p, &inner) && inner.start < closeStart; p = inner.end) {
      if (inner.closing) continue;
      id = AttributeValue(html.mid(inner.start, inner.end - inner.start), u"id"_qs);
      if (!id.isEmpty()) break;
    }
    if (id.isEmpty()) id = AttributeValue(text, u"id"_qs);
    if (id.isEmpty()) continue;
    static const QRegularExpression hrefRe(u"(href\\s*=\\s*)(\"#\"|'#'|#)"_qs,
                                           QRegularExpression::CaseInsensitiveOption);
    QString tagText = text;
    // \1 keeps the "href=" part as written; the new value is put in double quotes even where the
    // old one had none.
    tagText.replace(hrefRe, u"\\1\"#"_qs + prefix + id.toHtmlEscaped() + u"\""_qs);
    out += html.mid(copied, t.start - copied) + tagText;
    // Only the start tag has been written out; the anchor's content follows with the next copied
    // piece.
    copied = t.end;
  }
  return out + html.mid(copied);
}

QString BodyBackground(const QString& html) {
  Tag t;
  int from = 0;
  while (NextTag(html, from, &t)) {
    from = t.end;
    if (t.closing || t.name != u"body") continue;
    const QString text = html.mid(t.start, t.end - t.start);
    const QString bg = AttributeValue(text, u"bgcolor"_qs);
    // bgcolor wins over the style. The first <body> tag decides either way.
    if (!bg.isEmpty()) return bg;
    static const QRegularExpression styleRe(u"background(?:-color)?\\s*:\\s*([^;\"']+)"_qs,
                                            QRegularExpression::CaseInsensitiveOption);
    // For "background: #fff; color: red" the capture stops at ';' and gives "#fff".
    const auto m = styleRe.match(AttributeValue(text, u"style"_qs));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
  }
  return QString();
}

}  // namespace htmlsource
