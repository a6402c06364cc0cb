// vrm2_artgen: renders the art manifests (resources/art/*.art) into a C++ table of
// PNG images by id, and writes the named image files below the program folder.
// Usage: vrm2_artgen --out <registry.cpp> --program-dir <dir> [--namespace <ns>] <manifest>...
// The table is vart::kEntries, or <ns>::kEntries for a program with images of its own (the updater).
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Entry {
  QString where;  // manifest:line, for errors
  long id = -1;
  QString kind = "bitmap";
  int width = 0, height = 0, states = 1;
  bool vertical = false;
  QColor bg;  // invalid: transparent
  std::vector<QColor> fills;
  int tint = 0;
  QColor border;
  int inset = 0;
  int alpha = 255;
  QString label;
  std::vector<QString> labels;  // one per state (empty: none), in place of `label`
  QColor labelColor = Qt::white;
  QString shape;  // "" a filled rectangle; "arrow-up" / "arrow-down" an arrow in the fill colour;
                  // "spinner" a ring of dots in the fill colour, the state's own dot in labelColor;
                  // "rise-fall" the fill with a rising arrow in `rise` and a falling one in `fall`;
                  // "window" the fill as a small window: a title strip in labelColor over the two
                  // arrows of rise-fall
  QColor rise, fall;  // the arrows of rise-fall and window
  QString glyph;  // a caption button's mark in labelColor: minimize, maximize, restore, close, minimode
  QString file;
  std::vector<int> delays;  // gif: per frame, milliseconds (the last repeats)
  int hotX = -1, hotY = -1;  // icons only
};

[[noreturn]] void Fail(const QString& msg) {
  std::fprintf(stderr, "vrm2_artgen: %s\n", msg.toUtf8().constData());
  std::exit(1);
}

QColor ParseColor(const QString& v, const QString& where) {
  if (v == "none") return QColor();
  if (!v.startsWith('#') || v.size() != 7) Fail(where + ": bad colour " + v);
  QColor c(v);
  if (!c.isValid()) Fail(where + ": bad colour " + v);
  return c;
}

// Splits a line into key=value tokens; values may be double-quoted.
std::vector<std::pair<QString, QString>> Tokens(const QString& line, const QString& where) {
  std::vector<std::pair<QString, QString>> out;
  int i = 0, n = int(line.size());
  while (i < n) {
    while (i < n && line[i].isSpace()) ++i;
    if (i >= n || line[i] == '#') break;
    int eq = line.indexOf('=', i);
    if (eq < 0) Fail(where + ": expected key=value");
    QString key = line.mid(i, eq - i).trimmed();
    i = eq + 1;
    QString value;
    if (i < n && line[i] == '"') {
      int end = line.indexOf('"', i + 1);
      if (end < 0) Fail(where + ": unterminated quote");
      value = line.mid(i + 1, end - i - 1);
      i = end + 1;
    } else {
      int s = i;
      while (i < n && !line[i].isSpace()) ++i;
      value = line.mid(s, i - s);
    }
    out.emplace_back(key, value);
  }
  return out;
}

Entry ParseEntry(const QString& line, const QString& where) {
  Entry e;
  e.where = where;
  for (auto& [k, v] : Tokens(line, where)) {
    bool ok = true;
    if (k == "id") e.id = v.toLong(&ok);
    else if (k == "name") { /* the program's symbolic name, for readers */ }
    else if (k == "kind") e.kind = v;
    else if (k == "size") {
      auto parts = v.split('x');
      if (parts.size() != 2) Fail(where + ": size is WxH");
      e.width = parts[0].toInt(&ok);
      if (ok) e.height = parts[1].toInt(&ok);
    } else if (k == "states") e.states = v.toInt(&ok);
    else if (k == "layout") e.vertical = v == "v";
    else if (k == "bg") e.bg = ParseColor(v, where);
    else if (k == "fill") {
      for (const QString& c : v.split(',')) e.fills.push_back(ParseColor(c, where));
    } else if (k == "tint") e.tint = v.toInt(&ok);
    else if (k == "border") e.border = ParseColor(v, where);
    else if (k == "inset") e.inset = v.toInt(&ok);
    else if (k == "alpha") e.alpha = v.toInt(&ok);
    else if (k == "label") e.label = v;
    else if (k == "labels") {
      for (const QString& l : v.split(',')) e.labels.push_back(l);
    }
    else if (k == "labelColor") e.labelColor = ParseColor(v, where);
    else if (k == "shape") e.shape = v;
    else if (k == "rise") e.rise = ParseColor(v, where);
    else if (k == "fall") e.fall = ParseColor(v, where);
    else if (k == "glyph") e.glyph = v;
    else if (k == "file") e.file = v;
    else if (k == "delay") {
      for (const QString& d : v.split(',')) e.delays.push_back(d.toInt(&ok));
    }
    else if (k == "hotspot") {
      auto parts = v.split(',');
      if (parts.size() != 2) Fail(where + ": hotspot is X,Y");
      e.hotX = parts[0].toInt(&ok);
      if (ok) e.hotY = parts[1].toInt(&ok);
    }
    else Fail(where + ": unknown key " + k);
    if (!ok) Fail(where + ": bad number in " + k);
  }
  if (e.width <= 0 || e.height <= 0) Fail(where + ": size missing");
  if (e.states < 1) Fail(where + ": states must be 1 or more");
  if ((e.vertical ? e.height : e.width) % e.states) Fail(where + ": size does not divide into the states");
  if (e.kind != "bitmap" && e.kind != "png" && e.kind != "icon" && e.kind != "gif") Fail(where + ": unknown kind " + e.kind);
  if (e.kind == "gif" && (e.id >= 0 || !e.file.endsWith(".gif"))) Fail(where + ": a gif is a file named *.gif, without an id");
  if (e.id < 0 && e.file.isEmpty()) Fail(where + ": an entry needs an id or a file");
  if (e.hotX >= 0 && e.kind != "icon") Fail(where + ": only icons have a hot spot");
  if (e.file.endsWith(".cur") && (e.kind != "icon" || e.states != 1)) Fail(where + ": a .cur file is a one-state icon");
  static const QStringList kShapes = {"arrow-up", "arrow-down", "spinner", "rise-fall", "window"};
  if (!e.shape.isEmpty() && !kShapes.contains(e.shape)) Fail(where + ": unknown shape " + e.shape);
  if ((e.shape == "rise-fall" || e.shape == "window") && (!e.rise.isValid() || !e.fall.isValid()))
    Fail(where + ": " + e.shape + " needs rise and fall colours");
  static const QStringList kGlyphs = {"minimize", "maximize", "restore", "close", "minimode"};
  if (!e.glyph.isEmpty() && !kGlyphs.contains(e.glyph)) Fail(where + ": unknown glyph " + e.glyph);
  if (e.hotX >= e.width || e.hotY >= e.height || (e.hotX >= 0) != (e.hotY >= 0)) Fail(where + ": hot spot outside the icon");
  return e;
}

// A vertical arrow filling the rectangle: a head as wide as the rectangle over a centred stem,
// pixel-exact (no smoothing), so it reads the same at 7 pixels wide as at 70.
void DrawArrow(QPainter& p, const QRect& r, const QColor& colour, bool up) {
  const int w = r.width(), h = r.height();
  const int head = (w + 1) / 2;                  // rows of the head: the widest row is the whole width
  int stem = std::max(1, w / 3);
  if ((w - stem) % 2) ++stem;                    // centred: as odd or even as the width
  for (int row = 0; row < h; ++row) {
    const int y = up ? r.top() + row : r.bottom() - row;
    const int half = row < head ? row : -1;      // the head widens by one pixel each side per row
    const int width = half >= 0 ? std::min(w, 2 * half + (w % 2 ? 1 : 2)) : stem;
    p.fillRect(QRect(r.left() + (w - width) / 2, y, width, 1), colour);
  }
}

// The two arrows of a rise-fall picture side by side in `r`: rising on the left, falling on the
// right, each a third of the width and up to two thirds of the height, centred in its half.
void DrawRiseFall(QPainter& p, const QRect& r, const QColor& rise, const QColor& fall) {
  const int w = std::max(3, r.width() / 3 - 2), h = std::max(4, std::min(r.height() * 2 / 3, w * 2));
  const int top = r.top() + (r.height() - h) / 2;
  const int half = r.width() / 2;
  DrawArrow(p, QRect(r.left() + (half - w) / 2, top, w, h), rise, true);
  DrawArrow(p, QRect(r.left() + half + (r.width() - half - w) / 2, top, w, h), fall, false);
}

// A caption button's mark, pixel-exact in a square box centred in the tile's fill (four pixels
// narrower, at most ten wide): the bar of minimise at the box's foot, the window of maximise with a
// thick top edge, restore's two windows (the back one shows only outside the front one), the two
// diagonals of close, and mini mode's window holding a small filled one at its lower right.
void DrawGlyph(QPainter& p, const QRect& inner, const QColor& c, const QString& glyph) {
  const int side = std::clamp(std::min(inner.width(), inner.height()) - 4, 3, 10);
  const int x = inner.left() + (inner.width() - side) / 2, y = inner.top() + (inner.height() - side) / 2;
  auto box = [&](int bx, int by, int w, int h) {
    p.fillRect(QRect(bx, by, w, 1), c);
    p.fillRect(QRect(bx, by + h - 1, w, 1), c);
    p.fillRect(QRect(bx, by, 1, h), c);
    p.fillRect(QRect(bx + w - 1, by, 1, h), c);
  };
  if (glyph == "minimize") {
    p.fillRect(QRect(x, y + side - 2, side, 2), c);
  } else if (glyph == "maximize") {
    box(x, y, side, side);
    p.fillRect(QRect(x, y + 1, side, 1), c);
  } else if (glyph == "restore") {
    const int w = side - 2;
    // The back window: its top and right edges, and the parts of its left and bottom edges that
    // stand above or beside the front window.
    p.fillRect(QRect(x + 2, y, w, 1), c);
    p.fillRect(QRect(x + side - 1, y, 1, w), c);
    p.fillRect(QRect(x + 2, y, 1, 2), c);
    p.fillRect(QRect(x + w, y + w - 1, 2, 1), c);
    box(x, y + 2, w, w);
  } else if (glyph == "close") {
    for (int i = 0; i < side; ++i) {
      p.fillRect(QRect(x + i, y + i, 1, 1), c);
      p.fillRect(QRect(x + side - 1 - i, y + i, 1, 1), c);
    }
  } else if (glyph == "minimode") {
    box(x, y, side, side);
    const int inner2 = (side + 1) / 2;
    p.fillRect(QRect(x + side - inner2, y + side - inner2, inner2, inner2), c);
  }
}

// A ring of eight dots in the rectangle, the state's own dot (clockwise from the top) in `lead`:
// the frames of a busy mark that turns.
void DrawSpinner(QPainter& p, const QRect& r, const QColor& dots, const QColor& lead, int state) {
  const int side = std::min(r.width(), r.height());
  const int dot = std::max(2, side / 6);
  const double radius = (side - dot) / 2.0;
  const double cx = r.left() + r.width() / 2.0, cy = r.top() + r.height() / 2.0;
  for (int k = 0; k < 8; ++k) {
    const double a = k * 3.14159265358979 / 4;
    const int px = int(std::lround(cx + radius * std::sin(a) - dot / 2.0));
    const int py = int(std::lround(cy - radius * std::cos(a) - dot / 2.0));
    p.fillRect(QRect(px, py, dot, dot), k == state % 8 ? lead : dots);
  }
}

QImage Render(const Entry& e) {
  QImage img(e.width, e.height, QImage::Format_ARGB32_Premultiplied);
  img.fill(e.bg.isValid() ? e.bg : QColor(0, 0, 0, e.kind == "bitmap" ? 255 : 0));
  QPainter p(&img);
  const int tw = e.vertical ? e.width : e.width / e.states;
  const int th = e.vertical ? e.height / e.states : e.height;
  for (int k = 0; k < e.states; ++k) {
    QRect tile(e.vertical ? 0 : k * tw, e.vertical ? k * th : 0, tw, th);
    QRect inner = tile.adjusted(e.inset, e.inset, -e.inset, -e.inset);
    if (inner.isEmpty()) continue;
    QColor fill;
    if (!e.fills.empty()) {
      if (k < int(e.fills.size())) fill = e.fills[std::size_t(k)];
      else {
        // State tints: each further state is `tint` steps brighter (or darker) than the first.
        QColor base = e.fills[0];
        auto ch = [&](int v) { return std::clamp(v + k * e.tint, 0, 255); };
        fill = QColor(ch(base.red()), ch(base.green()), ch(base.blue()));
      }
      fill.setAlpha(e.alpha);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      if (e.shape.isEmpty()) p.fillRect(inner, fill);
      else if (e.shape == "rise-fall") {
        p.fillRect(inner, fill);
        DrawRiseFall(p, inner.adjusted(2, 2, -2, -2), e.rise, e.fall);
      } else if (e.shape == "window") {
        p.fillRect(inner, fill);
        const int strip = std::max(3, inner.height() / 6);
        p.fillRect(QRect(inner.left(), inner.top(), inner.width(), strip), e.labelColor);
        DrawRiseFall(p, inner.adjusted(2, strip + 2, -2, -2), e.rise, e.fall);
      } else if (e.shape == "spinner") {
        QColor first = e.fills[0];
        first.setAlpha(e.alpha);
        DrawSpinner(p, inner, first, e.labelColor, k);
      } else DrawArrow(p, inner, fill, e.shape == "arrow-up");
    }
    if (e.border.isValid()) {
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(QRect(inner.left(), inner.top(), inner.width(), 1), e.border);
      p.fillRect(QRect(inner.left(), inner.bottom(), inner.width(), 1), e.border);
      p.fillRect(QRect(inner.left(), inner.top(), 1, inner.height()), e.border);
      p.fillRect(QRect(inner.right(), inner.top(), 1, inner.height()), e.border);
    }
    if (!e.glyph.isEmpty()) {
      p.setCompositionMode(QPainter::CompositionMode_Source);
      DrawGlyph(p, inner, e.labelColor, e.glyph);
    }
    const QString label = e.labels.empty() ? e.label : k < int(e.labels.size()) ? e.labels[std::size_t(k)] : QString();
    if (!label.isEmpty()) {
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      QFont f("DejaVu Sans");
      f.setPixelSize(std::max(6, std::min(12, inner.height() - 4)));
      f.setStyleStrategy(QFont::NoAntialias);  // two colours only, the same on every machine's fonts
      p.setFont(f);
      p.setPen(e.labelColor);
      p.drawText(inner, Qt::AlignCenter, label);
    }
  }
  p.end();
  if (e.kind == "bitmap") return img.convertToFormat(QImage::Format_RGB32);
  return img;
}

QByteArray EncodePng(const QImage& img) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes;
}

// An animated GIF of the entry's states, one frame each, looping for ever. Colours of the frames
// go into one 256-entry palette (index 0 is transparent when a pixel is); the pixel codes are
// written as LZW literals with a clear code often enough that the code size stays 9 bits.
QByteArray EncodeGif(const Entry& e, const QImage& img) {
  const int fw = e.vertical ? e.width : e.width / e.states;
  const int fh = e.vertical ? e.height / e.states : e.height;
  std::vector<QRgb> palette{qRgb(0, 0, 0)};  // 0: transparent
  std::map<QRgb, int> index;
  auto indexOf = [&](QRgb c) {
    if (qAlpha(c) < 128) return 0;
    const QRgb rgb = c | 0xFF000000u;
    auto it = index.find(rgb);
    if (it != index.end()) return it->second;
    if (palette.size() < 256) {
      index[rgb] = int(palette.size());
      palette.push_back(rgb);
      return int(palette.size()) - 1;
    }
    int best = 1, bestDist = INT_MAX;  // a full palette takes the nearest colour
    for (int i = 1; i < int(palette.size()); ++i) {
      const int dr = qRed(palette[i]) - qRed(rgb), dg = qGreen(palette[i]) - qGreen(rgb), db = qBlue(palette[i]) - qBlue(rgb);
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestDist) best = i, bestDist = d;
    }
    return best;
  };
  const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
  std::vector<std::vector<uchar>> frames;
  for (int k = 0; k < e.states; ++k) {
    std::vector<uchar> px;
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x)
        px.push_back(uchar(indexOf(argb.pixel(e.vertical ? x : k * fw + x, e.vertical ? k * fh + y : y))));
    frames.push_back(std::move(px));
  }
  palette.resize(256, qRgb(0, 0, 0));

  QByteArray out("GIF89a");
  auto u16 = [&](int v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); };
  u16(fw);
  u16(fh);
  out += char(0xF7), out += char(0), out += char(0);  // 256-entry global table
  for (QRgb c : palette) out += char(qRed(c)), out += char(qGreen(c)), out += char(qBlue(c));
  out += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop for ever
  for (int k = 0; k < e.states; ++k) {
    const int ms = e.delays.empty() ? 100 : e.delays[std::min<std::size_t>(std::size_t(k), e.delays.size() - 1)];
    out += char(0x21), out += char(0xF9), out += char(4), out += char((2 << 2) | 1);  // restore to background
    u16(std::max(1, ms / 10));
    out += char(0), out += char(0);
    out += char(0x2C);
    u16(0), u16(0), u16(fw), u16(fh);
    out += char(0);
    out += char(8);  // minimum code size
    QByteArray data;
    std::uint32_t acc = 0;
    int bits = 0;
    auto code = [&](int c) {
      acc |= std::uint32_t(c) << bits;
      bits += 9;
      while (bits >= 8) data += char(acc & 0xFF), acc >>= 8, bits -= 8;
    };
    const std::vector<uchar>& px = frames[std::size_t(k)];
    for (std::size_t i = 0; i < px.size(); ++i) {
      if (i % 250 == 0) code(256);  // clear before the table would reach 512 entries
      code(px[i]);
    }
    code(257);
    if (bits > 0) data += char(acc & 0xFF);
    for (int pos = 0; pos < data.size(); pos += 255) {
      const int n = std::min(255, int(data.size()) - pos);
      out += char(n);
      out += data.mid(pos, n);
    }
    out += char(0);
  }
  out += char(0x3B);
  return out;
}

// A cursor file: the icon layout with type 2 in its header, and the hot spot where an icon's
// directory entry keeps its planes and bit count (the centre when the entry names none).
QByteArray EncodeCursor(const Entry& e, const QImage& img) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  if (!img.save(&buf, "ico") || bytes.size() < 22) Fail(e.where + ": cannot encode " + e.file);
  const int hotX = e.hotX >= 0 ? e.hotX : e.width / 2, hotY = e.hotY >= 0 ? e.hotY : e.height / 2;
  bytes[2] = 2;
  bytes[10] = char(hotX & 0xFF), bytes[11] = char(hotX >> 8);
  bytes[12] = char(hotY & 0xFF), bytes[13] = char(hotY >> 8);
  return bytes;
}

void WriteIfChanged(const QString& path, const QByteArray& data) {
  QFile in(path);
  if (in.open(QIODevice::ReadOnly) && in.readAll() == data) return;
  in.close();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size()) Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QString out, programDir;
  QByteArray ns = "vart";
  QStringList manifests;
  QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) out = args[++i];
    else if (args[i] == "--program-dir" && i + 1 < args.size()) programDir = args[++i];
    else if (args[i] == "--namespace" && i + 1 < args.size()) ns = args[++i].toLatin1();
    else manifests << args[i];
  }
  if (out.isEmpty() || programDir.isEmpty()) Fail("usage: vrm2_artgen --out <file.cpp> --program-dir <dir> <manifest>...");
  manifests.sort();

  std::vector<Entry> entries;
  std::map<long, QString> seen;
  for (const QString& m : manifests) {
    QFile f(m);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) Fail("cannot read " + m);
    int lineNo = 0;
    while (!f.atEnd()) {
      QString line = QString::fromUtf8(f.readLine()).trimmed();
      ++lineNo;
      if (line.isEmpty() || line.startsWith('#')) continue;
      QString where = QFileInfo(m).fileName() + ":" + QString::number(lineNo);
      Entry e = ParseEntry(line, where);
      if (e.id >= 0) {
        if (seen.count(e.id)) Fail(where + ": id " + QString::number(e.id) + " already used at " + seen[e.id]);
        seen[e.id] = where;
      }
      entries.push_back(e);
    }
  }

  QByteArray cpp =
      "// Generated by vrm2_artgen from resources/art/*.art; do not edit.\n"
      "#include \"platform/win/qt/ArtRegistry.h\"\n\nnamespace " + ns + " {\n" +
      (ns == "vart" ? QByteArray() : QByteArray("using vart::ArtEntry;\n"));
  QByteArray table;
  int n = 0;
  for (const Entry& e : entries) {
    QImage img = Render(e);
    if (!e.file.isEmpty()) {
      QString path = QDir(programDir).filePath(e.file);
      QByteArray bytes;
      QBuffer buf(&bytes);
      buf.open(QIODevice::WriteOnly);
      QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
      if (e.kind == "gif") bytes = EncodeGif(e, img);
      else if (format == "cur") bytes = EncodeCursor(e, img);
      else if (!img.save(&buf, format.constData())) Fail(e.where + ": cannot encode " + e.file);
      WriteIfChanged(path, bytes);
    }
    if (e.id < 0) continue;
    QByteArray png = EncodePng(img);
    cpp += "static const unsigned char k" + QByteArray::number(n) + "[] = {";
    for (int i = 0; i < png.size(); ++i) {
      if (i % 24 == 0) cpp += "\n ";
      cpp += QByteArray::number(uchar(png[i])) + ",";
    }
    cpp += "\n};\n";
    table += "    {" + QByteArray::number(qlonglong(e.id)) + "u, \"" + e.kind.toLatin1() + "\", " +
             QByteArray::number(e.width) + ", " + QByteArray::number(e.height) + ", " +
             QByteArray::number(e.states) + ", " + (e.vertical ? "true" : "false") + ", " +
             QByteArray::number(e.hotX) + ", " + QByteArray::number(e.hotY) + ", k" +
             QByteArray::number(n) + ", sizeof(k" + QByteArray::number(n) + ")},\n";
    ++n;
  }
  if (n == 0) table = "    {0u, \"\", 0, 0, 0, false, -1, -1, nullptr, 0},\n";
  // extern: outside namespace vart no declaration gives the table external linkage.
  cpp += "\nextern const ArtEntry kEntries[];\nextern const std::size_t kEntryCount;\n"
         "const ArtEntry kEntries[] = {\n" + table + "};\nconst std::size_t kEntryCount = " +
         QByteArray::number(n) + ";\n\n}  // namespace " + ns + "\n";
  WriteIfChanged(out, cpp);
  return 0;
}
