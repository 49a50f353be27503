/*
 * Implements the display parts a record can carry: text laid out through StyledText, pictures with
 * a fixed size and a cached file path, and audio parts whose files are named from the media id or
 * the part's own id. Each part keeps its size through setHeight and setWidth, which
 * CLMessage::buildMessageContent reads to size the row. A messType of 1, set by the gang
 * factories, changes the text width and font and the picture height.
 */
#include "Model/SubMessage.h"

#include <filesystem>
#include <system_error>

#include "Core/LocalFileManager.h"
#include "Toolkit/StyledText.h"
#include "platform/foundation/log.h"

// ---------------------------------------------------------------------------------------
// TextMessage

TextMessage::TextMessage() = default;

std::shared_ptr<TextMessage> TextMessage::gangTextMessage() {
  auto part = std::make_shared<TextMessage>();
  part->setMessType(1);
  return part;
}

void TextMessage::setMessType(std::int32_t v) {
  messType_ = v;
  // Only 1 changes the width and font; any other value keeps the ones already set.
  if (v == 1) {
    maxContentWidth_ = 196.0;
    textFont_ = platform::Font::systemFont(14);
  }
}

void TextMessage::parseTheText() {
  // textContent must be set first. The text height is added to the current height, so a second
  // call grows it again.
  styledContent_ = StyledText::styledTextFromString(textContent_);
  styledContent_->setMaxWidth(maxContentWidth_);
  styledContent_->setTextFont(textFont_);
  // The wide layout shows mentions without their "@".
  styledContent_->setShowAtSymbol(messType_ == 0);
  styledContent_->parseText();
  textHeight_ = styledContent_->textHeight();
  setHeight(height() + textHeight_);
  setWidth(styledContent_->textWidth());
}

void TextMessage::needLocationInfo(bool need) {
  hasLocation_ = need;
  // Passing false keeps the last coordinate; only hasLocation_ changes.
  if (need) coordinate_ = {30.2789167, 120.12030114};
}

// ---------------------------------------------------------------------------------------
// PictureMessage

PictureMessage::PictureMessage() {
  setHeight(100.0);
  setWidth(100.0);
}

std::shared_ptr<PictureMessage> PictureMessage::pictureMessageForGang() {
  auto part = std::make_shared<PictureMessage>();
  part->setMessType(1);
  return part;
}

void PictureMessage::setMessType(std::int32_t v) {
  messType_ = v;
  // Only 1 changes the height; any other value keeps the 100 set at construction.
  if (v == 1) setHeight(450.0);
}

const std::string& PictureMessage::imgPath() {
  // The path is worked out once from poid; a later setPoid does not change it.
  if (imgPath_.empty()) imgPath_ = LocalFileManager::manager()->pathForImageFile("chat_" + poid());
  return imgPath_;
}

// ---------------------------------------------------------------------------------------
// AudioMessage

AudioMessage::AudioMessage() {
  setWidth(kWidth);
  setHeight(kHeight);
}

void AudioMessage::setDuration(double seconds) {
  duration_ = seconds;
  // The size stays the same whatever the duration.
  setWidth(kWidth);
  setHeight(kHeight);
}

std::string AudioMessage::fileBaseName() const {
  // The three paths below share this base name and differ only by the LocalFileManager call that
  // builds each one.
  if (!mediaId().empty()) return LocalFileManager::mediaKey(mediaId());
  // The id comes from the server: it must stay one plain name inside the audio folder.
  return LocalFileManager::safeName(aid_);
}

std::string AudioMessage::audioPath() const { return LocalFileManager::manager()->voiceFile(fileBaseName()); }

std::string AudioMessage::amrAudioPath() const { return LocalFileManager::manager()->voiceDownloadFile(fileBaseName()); }

std::string AudioMessage::mp3AudioPath() const { return LocalFileManager::manager()->voicePlaybackFile(fileBaseName()); }

bool AudioMessage::moveAudioFile() const {
  const std::string recording = LocalFileManager::manager()->recordingPath();
  // Without a recording nothing is moved or logged.
  if (!LocalFileManager::fileExistAtPath(recording)) return false;
  const std::string destination = audioPath();
  std::error_code ec;
  // A file already cached under that name is never replaced.
  if (LocalFileManager::fileExistAtPath(destination))
    ec = std::make_error_code(std::errc::file_exists);
  else
    std::filesystem::rename(recording, destination, ec);
  if (ec) platform::Log::error(" error when copy audio from temp folder, " + ec.message());
  return !ec;
}
