#pragma once
// The title rows of the report area: `WorkReportView2` a plain title, `WorkReportView1` a
// title with an arrow that points up while its section is open and down while folded.
// Both are made by their factories, which put the views in once the cell is owned.
#include <memory>
#include <string>

#include "platform/foundation/construction_key.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class WorkReportView2 : public platform::ui::TableViewCell {
 public:
  WorkReportView2(platform::ConstructionKey<WorkReportView2>, platform::ui::TableViewCellStyle style,
                  std::string reuseIdentifier);
  static std::shared_ptr<WorkReportView2> initWithStyle(platform::ui::TableViewCellStyle style,
                                                        const std::string& reuseIdentifier);
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }

 protected:
  WorkReportView2(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);
  void build();

 private:
  std::shared_ptr<platform::ui::Label> titleLabel_;
};

class WorkReportView1 : public WorkReportView2 {
 public:
  WorkReportView1(platform::ConstructionKey<WorkReportView1>, platform::ui::TableViewCellStyle style,
                  std::string reuseIdentifier);
  static std::shared_ptr<WorkReportView1> initWithStyle(platform::ui::TableViewCellStyle style,
                                                        const std::string& reuseIdentifier);
  const std::shared_ptr<platform::ui::ImageView>& arrowImageView() const { return arrowImageView_; }
  // Up: the section is open.
  void changeArrowWithUp(bool up);

 private:
  std::shared_ptr<platform::ui::ImageView> arrowImageView_;
};
