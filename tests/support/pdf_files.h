#pragma once
// PDF files written for the preview's tests and benchmarks: pages of the given size in
// points, drawn by the caller in page points; or pages of any box a file may name, written
// by hand.
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fstest {

// `pages` pages of one size, each drawn by `draw` with its number (from 0).
inline void writePdf(const std::string& path, QSizeF pagePoints, int pages,
                     const std::function<void(QPainter&, int)>& draw) {
  QPdfWriter writer(QString::fromStdString(path));
  writer.setResolution(72);
  writer.setPageSize(QPageSize(pagePoints, QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&writer);
  for (int page = 0; page < pages; ++page) {
    if (page) writer.newPage();
    draw(p, page);
  }
}

inline void writeOnePagePdf(const std::string& path, QSizeF pagePoints, const std::function<void(QPainter&)>& draw) {
  writePdf(path, pagePoints, 1, [&](QPainter& p, int) { draw(p); });
}

// A page per media box, given as the file writes it ("0 0 0.01 14400"): the writers above
// round a page's size to whole points, and a file may name any box. Each page is filled
// black (a box from the origin, "0 0 width height", read as the rectangle to fill).
inline void writePdfWithMediaBoxes(const std::string& path, const std::vector<std::string>& boxes) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  std::string kids;
  for (std::size_t i = 0; i < boxes.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(boxes.size()) + " >>");
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const std::string content = "0 g " + boxes[i] + " re f\n";
    object("<< /Type /Page /Parent 2 0 R /MediaBox [" + boxes[i] + "] /Contents " + std::to_string(4 + 2 * i) +
           " 0 R >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << pdf;
}

}  // namespace fstest
