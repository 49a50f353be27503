#pragma once
// The displayable parts of an instruction record: its text (laid out as rich text), its
// picture, or its voice or video file. A part knows its size in points before any view
// exists, so list rows can be sized from the records alone.
#include <memory>
#include <string>

#include "Model/PhotoObj.h"
#include "platform/graphics/font.h"

class StyledText;

class SubMessage : public PhotoObj {
 public:
  double height() const { return height_; }
  void setHeight(double v) { height_ = v; }
  double width() const { return width_; }
  void setWidth(double v) { width_ = v; }
  bool dataReady() const { return dataReady_; }
  void setDataReady(bool v) { dataReady_ = v; }
  // Layout mode: 0 the instruction bubble (the one in use), 1 the wide layout.
  std::int32_t messType() const { return messType_; }
  virtual void setMessType(std::int32_t v) { messType_ = v; }

  // A hook for the kinds; nothing here.
  virtual void prepareData() {}

 protected:
  std::int32_t messType_ = 0;

 private:
  double height_ = 0;
  double width_ = 0;
  bool dataReady_ = false;
};

class TextMessage : public SubMessage {
 public:
  struct Coordinate {
    double latitude = 0;
    double longitude = 0;
  };

  TextMessage();
  // A part in the wide layout.
  static std::shared_ptr<TextMessage> gangTextMessage();

  // Mode 1 also widens the text to 196 points in the system font.
  void setMessType(std::int32_t v) override;

  const std::string& textContent() const { return textContent_; }
  void setTextContent(const std::string& v) { textContent_ = v; }
  const std::shared_ptr<StyledText>& styledContent() const { return styledContent_; }
  void setStyledContent(std::shared_ptr<StyledText> v) { styledContent_ = std::move(v); }
  bool showAtForButtonText() const { return showAtForButtonText_; }
  void setShowAtForButtonText(bool v) { showAtForButtonText_ = v; }
  bool hasLocation() const { return hasLocation_; }
  void setHasLocation(bool v) { hasLocation_ = v; }
  const Coordinate& coordinate() const { return coordinate_; }
  void setCoordinate(const Coordinate& c) { coordinate_ = c; }
  double textHeight() const { return textHeight_; }
  void setTextHeight(double v) { textHeight_ = v; }
  double maxContentWidth() const { return maxContentWidth_; }
  void setMaxContentWidth(double v) { maxContentWidth_ = v; }
  const platform::Font& textFont() const { return textFont_; }
  void setTextFont(const platform::Font& f) { textFont_ = f; }

  // Lays the text out and grows the part by the text's height; the part takes its width.
  void parseTheText();
  void needLocationInfo(bool need);

 private:
  std::string textContent_;
  std::shared_ptr<StyledText> styledContent_;
  bool showAtForButtonText_ = true;
  bool hasLocation_ = false;
  Coordinate coordinate_;
  double textHeight_ = 0;
  double maxContentWidth_ = 153.0;
  platform::Font textFont_ = platform::Font::named("Verdana", 14);
};

class PictureMessage : public SubMessage {
 public:
  PictureMessage();
  static std::shared_ptr<PictureMessage> pictureMessageForGang();

  // Mode 1 makes the part 450 points high.
  void setMessType(std::int32_t v) override;

  // The picture's cached file: the image cache path of "chat_" and the picture id, fixed
  // at the first read.
  const std::string& imgPath();
  void setImgPath(const std::string& v) { imgPath_ = v; }
  std::int32_t picIndex() const { return picIndex_; }
  void setPicIndex(std::int32_t v) { picIndex_ = v; }

 private:
  std::string imgPath_;
  std::int32_t picIndex_ = 0;
};

// A voice or video part.
class AudioMessage : public SubMessage {
 public:
  static constexpr double kWidth = 98.0;
  static constexpr double kHeight = 31.0;

  AudioMessage();

  // The record's local id.
  const std::string& aid() const { return aid_; }
  void setAid(const std::string& v) { aid_ = v; }
  double duration() const { return duration_; }
  // Keeps the part at its fixed size, whatever the duration.
  void setDuration(double seconds);
  const std::string& fileURL() const { return fileURL_; }
  void setFileURL(const std::string& v) { fileURL_ = v; }
  const std::string& filePath() const { return filePath_; }
  void setFilePath(const std::string& v) { filePath_ = v; }
  bool uploading() const { return uploading_; }
  void setUploading(bool v) { uploading_ = v; }
  bool downloading() const { return downloading_; }
  void setDownloading(bool v) { downloading_ = v; }
  bool isPlaying() const { return isPlaying_; }
  void setIsPlaying(bool v) { isPlaying_ = v; }

  // The base of the part's file names: the hash name of the media id when there is one,
  // else the record's local id.
  std::string fileBaseName() const;
  // The cached AMR file that is played.
  std::string audioPath() const;
  // Where a download is written before it moves to audioPath().
  std::string amrAudioPath() const;
  // The WAV file decoded from the AMR file for playing.
  std::string mp3AudioPath() const;
  // Moves the recorder's WAV file (when there is one) to audioPath(); a failed move is
  // logged. Returns whether it moved.
  bool moveAudioFile() const;

 private:
  std::string aid_;
  double duration_ = 0;
  std::string fileURL_;
  std::string filePath_;
  bool uploading_ = false;
  bool downloading_ = false;
  bool isPlaying_ = false;
};
