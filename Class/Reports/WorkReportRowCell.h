#pragma once
// What the rows of the report lists share: the report kept as `address`, a background
// picture, a read mark, and labels that are made on first use and drawn grey once the
// signed-in person has read the report (dark while unread). A row shows a change of the
// record's read state when it is drawn again.
#include <memory>
#include <string>

#include "Reports/ZOVWorkReport.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class WorkReportRowCell : public platform::ui::TableViewCell {
 public:
  using LabelStyle = void (*)(platform::ui::Label&);

  explicit WorkReportRowCell(std::string reuseIdentifier);

  const std::shared_ptr<ZOVWorkReport>& address() const { return address_; }
  // Null until the first report.
  const std::shared_ptr<platform::ui::ImageView>& readMark() const { return readMark_; }
  bool showsRead() const { return showsRead_; }

  void layoutSubviews() override;

 protected:
  // Keeps the report, makes the views on first use, sets the mark; the row then fills
  // its labels from `report` (an empty record for none) and styles them.
  void showReport(const std::shared_ptr<ZOVWorkReport>& report, const platform::Rect& readMarkFrame);
  virtual void build() = 0;
  virtual void fill(const ZOVWorkReport& report, bool read) = 0;
  std::shared_ptr<platform::ui::Label> addLabel(const platform::Rect& frame);

 private:
  std::shared_ptr<ZOVWorkReport> address_;
  std::shared_ptr<platform::ui::ImageView> background_;
  std::shared_ptr<platform::ui::ImageView> readMark_;
  bool showsRead_ = false;
};
