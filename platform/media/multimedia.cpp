/*
 * Opens the multimedia module's table and turns its pictures into platform images that share the
 * module's pixels rather than copying them.
 */
#include "platform/media/multimedia_module.h"

#include <QImage>

#include "platform/foundation/module.h"
#include "platform/qt/qt_graphics.h"

namespace platform::media::multimedia {

const Devices* devices(std::string* error) {
  const auto& t = Module::table<const Devices>("fieldstaff_multimedia", "fieldstaff_multimedia_devices");
  // error is written only on failure and only when the caller passed somewhere to put it.
  if (!t && error) *error = t.error;
  return t.table;
}

Image imageOf(const Picture& picture, double scale, std::optional<Size> fit) {
  // A picture without pixels or with no width or height gives a null image.
  if (!picture.bits || picture.width <= 0 || picture.height <= 0) return {};
  // The pixels stay the module's: the image holds on to their owner instead of copying them.
  QImage image(
      picture.bits, picture.width, picture.height, picture.bytesPerLine, QImage::Format_ARGB32_Premultiplied,
      [](void* owner) { delete static_cast<std::shared_ptr<const void>*>(owner); },
      new std::shared_ptr<const void>(picture.owner));
  // Scaling makes a new QImage with its own pixels; replacing the first one drops this image's
  // hold on the module's buffer.
  if (fit)
    image = image.scaled(QSize(static_cast<int>(fit->width), static_cast<int>(fit->height)), Qt::KeepAspectRatio);
  return qt::imageFromQImage(std::move(image), scale);
}

}  // namespace platform::media::multimedia
