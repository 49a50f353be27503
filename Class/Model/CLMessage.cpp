/*
 * Turns a record's kind into one display part and adds that part's height to the record's row
 * height.
 */
#include "Model/CLMessage.h"

std::shared_ptr<CLMessage> CLMessage::gangMessage() { return std::make_shared<CLMessage>(); }

void CLMessage::buildMessageContent(const std::string& pictureId) {
  // Clearing keeps one part per call, but height_ is not reset, so each call adds the part's
  // height again.
  messageContent_.clear();
  std::shared_ptr<SubMessage> part;
  if (type_ == "text") {
    auto text = std::make_shared<TextMessage>();
    text->setTextContent(textString_);
    text->parseTheText();
    height_ += text->height();
    part = text;
  } else if (type_ == "image") {
    auto picture = std::make_shared<PictureMessage>();
    picture->setPoid(pictureId);
    picture->setImgURL(imageIndex_);
    height_ += picture->height();
    part = picture;
  } else if (type_ == "voice") {
    auto voice = std::make_shared<AudioMessage>();
    voice->setAid(mid_);
    voice->setFileURL(voiceIndex_);
    // The voice kind and the fallback kind take 16 points off their part's height, while text,
    // picture and video add it whole.
    height_ += voice->height() - 16;
    part = voice;
  } else if (type_ == "video") {
    // The video kind uses an audio part set to 89 by 49.
    auto video = std::make_shared<AudioMessage>();
    video->setHeight(49.0);
    video->setWidth(89.0);
    video->setAid(mid_);
    video->setFileURL(videoIndex_);
    height_ += video->height();
    part = video;
  } else {
    // A check-in and any other kind show their description in a fixed small bubble.
    auto text = std::make_shared<TextMessage>();
    text->setTextContent(description_);
    text->parseTheText();
    text->setHeight(26.0);
    text->setWidth(59.0);
    height_ += text->height() - 16;
    part = text;
  }
  messageContent_.push_back(part);
}
