#pragma once
// PDF files written for the preview's tests and benchmarks: one page of the given size in
// points, drawn by the caller in page points.
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <string>

namespace fstest {

inline void writeOnePagePdf(const std::string& path, QSizeF pagePoints, const std::function<void(QPainter&)>& draw) {
  QPdfWriter writer(QString::fromStdString(path));
  writer.setResolution(72);
  writer.setPageSize(QPageSize(pagePoints, QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&writer);
  draw(p);
}

}  // namespace fstest
