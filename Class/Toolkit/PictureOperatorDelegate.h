#pragma once
// What a picture operator tells the screen (or view) it works for. Every method is
// optional. BaseViewController is one, so every screen can be an operator's delegate and
// its loading and prompt overlays answer the video path's calls.
#include <string>

#include "Core/ManagerDelegate.h"

class PictureOperatorDelegate : public virtual ManagerDelegate {
 public:
  // On the main thread, once the picture file has been written.
  virtual void imageReady() {}
  // As soon as a picture was picked, before it is processed.
  virtual void processImage() {}
  // The user chose the library in the sheet: true when the delegate picks pictures its own
  // way (then no platform picker is shown).
  virtual bool choosePhoto() { return false; }
  // On the main thread, once the video file has been written.
  virtual void videoReady() {}
  // The video path's overlays.
  virtual void showLoadingViewWithText(const std::string& text) {}
  virtual void hideLoadingView() {}
  virtual void hidePromptView() {}
  // A picture that could not be stored arrives as requestFailed(text, code) of
  // ManagerDelegate, with PictureOperator::kStoreFailedCode.
};
