#pragma once
// A course's row: its picture in a frame, its title and how many of its lessons are out.
#include <memory>

#include "Home/ECouse.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class PhotoView;

class ECouseCell : public platform::ui::TableViewCell {
 public:
  explicit ECouseCell(platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
                      std::string reuseIdentifier = "");

  // Shows the course (the row's views are made on first use).
  void setprmProduct(const std::shared_ptr<ECouse>& course);
  // "课时:%d   已更新:%d" with the lessons and those published so far.
  static std::string lessonText(const ECouse& course);

  const std::shared_ptr<platform::ui::ImageView>& frameImageView() const { return frameImageView_; }
  const std::shared_ptr<PhotoView>& avatar() const { return avatar_; }
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ui::Label>& lessonLabel() const { return lessonLabel_; }

 private:
  void build();

  std::shared_ptr<platform::ui::ImageView> frameImageView_;
  std::shared_ptr<PhotoView> avatar_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::Label> lessonLabel_;
  // Declared for the course list's price and sale details; no course shows them.
  std::shared_ptr<platform::ui::Label> priceLabel_, isSaleLabel_, viewLabel_, timeLabel_;
};
