#pragma once
// A reference to a picture: an image of the application package, a local file, or an
// address to download and cache. Every model that shows a picture derives from it.
#include <cstdint>
#include <string>

#include "platform/foundation/object.h"

class PhotoObj : public platform::Object {
 public:
  // Id of the picture; the download centre reports a finished download under it.
  const std::string& poid() const { return poid_; }
  void setPoid(const std::string& v) { poid_ = v; }
  // A package image; when set it is shown and nothing is downloaded.
  const std::string& imgName() const { return imgName_; }
  void setImgName(const std::string& v) { imgName_ = v; }
  // A local image file shown instead of a download.
  const std::string& imgFileName() const { return imgFileName_; }
  void setImgFileName(const std::string& v) { imgFileName_ = v; }
  const std::string& imgURL() const { return imgURL_; }
  void setImgURL(const std::string& v) { imgURL_ = v; }
  std::int32_t serverheight() const { return serverheight_; }
  void setServerheight(std::int32_t v) { serverheight_ = v; }
  // The full-size picture's address.
  const std::string& originalUrl() const { return originalUrl_; }
  void setOriginalUrl(const std::string& v) { originalUrl_ = v; }
  // When set, a voice part names its cached files after it instead of after its own id.
  const std::string& mediaId() const { return mediaId_; }
  void setMediaId(const std::string& v) { mediaId_ = v; }
  // A local shared-resource picture, shown when no address is set.
  const std::string& shareResourceName() const { return shareResourceName_; }
  void setShareResourceName(const std::string& v) { shareResourceName_ = v; }

  // A hook for subclasses; nothing here.
  virtual void setObj() {}

 private:
  std::string poid_;
  std::string imgName_;
  std::string imgFileName_;
  std::string imgURL_;
  std::int32_t serverheight_ = 0;
  std::string originalUrl_;
  std::string mediaId_;
  std::string shareResourceName_;
};
