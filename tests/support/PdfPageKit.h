// What a test reads back from a PDF that Qt's PDF printer wrote: how many pages, the first page's
// media box and the first picture on it (Qt stores a colour picture as JPEG).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>

struct PdfPageFacts {
  int pages = 0;
  double width = 0, height = 0;  // points
  QImage picture;
};

inline PdfPageFacts ReadPdfPageFacts(const std::string& file) {
  PdfPageFacts pdf;
  QFile in(QString::fromStdString(file));
  if (!in.open(QIODevice::ReadOnly)) return pdf;
  const std::string bytes = in.readAll().toStdString();
  const std::regex page("/Type\\s*/Page[^s]");
  pdf.pages = int(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
  std::smatch box;
  if (std::regex_search(bytes, box, std::regex("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")))
    pdf.width = std::stod(box[1]), pdf.height = std::stod(box[2]);
  const std::size_t filter = bytes.find("/DCTDecode");
  const std::size_t begin = filter == std::string::npos ? filter : bytes.find("stream\n", filter);
  const std::size_t end = begin == std::string::npos ? begin : bytes.find("endstream", begin);
  if (end != std::string::npos)
    pdf.picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data() + begin + 7), int(end - begin - 7), "JPEG");
  return pdf;
}

// Sample points (every 7th pixel each way) whose channels differ by more than `tolerance`.
inline int ColouredPixels(const QImage& image, int tolerance) {
  int coloured = 0;
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7) {
      const QRgb p = image.pixel(x, y);
      if (std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > tolerance) ++coloured;
    }
  return coloured;
}
