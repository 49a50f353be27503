#pragma once
// The devices of Qt Multimedia (microphone, speaker, movie player, camera), in the module
// "fieldstaff_multimedia" (multimedia_module.cpp) that the platform opens the first time one
// of them is asked for: Qt Multimedia and the libraries behind it (codecs, the sound
// server's client) are not loaded before then.
//
// Every callback runs on the main thread (the one running Qt's event loop), at most once per
// event, and never after the object it was given to is destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/media/wav.h"

namespace platform::media::multimedia {

// A picture of a movie or of the camera: 32-bit premultiplied ARGB pixels (0xAARRGGBB in
// native byte order), kept alive by `owner`.
struct Picture {
  int width = 0, height = 0, bytesPerLine = 0;
  const std::uint8_t* bits = nullptr;
  std::shared_ptr<const void> owner;
};

class Microphone {
 public:
  virtual ~Microphone() = default;
  // The format its bytes come in (the one asked for, or the device's own).
  virtual PcmFormat format() const = 0;
  // Starts delivering (or resumes after suspend). `onFailure` once the device gives up.
  virtual bool start(std::function<void(std::string_view bytes)> onBytes, std::function<void()> onFailure) = 0;
  virtual void suspend() = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Plays the sound from byte `offset`: `onEnded` when all of it has been played,
  // `onFailure` when the device stops with an error.
  virtual bool start(std::size_t offset, std::function<void()> onEnded, std::function<void()> onFailure) = 0;
  virtual void stop() = 0;
  virtual bool atEnd() const = 0;
  // Sound played since start.
  virtual std::int64_t playedMicroseconds() const = 0;
  virtual void setVolume(float volume) = 0;
};

struct PlayerEvents {
  std::function<void(Picture)> picture;
  std::function<void()> ended;
  std::function<void(const std::string& error)> failed;  // "" when the back end gave no text
};

class Player {
 public:
  virtual ~Player() = default;
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
};

struct CameraEvents {
  std::function<void(Picture)> picture;                    // the viewfinder
  std::function<void(const std::string& path)> stillSaved;
  std::function<void(const std::string& path)> recordingStopped;  // "" when it wrote no local file
};

class Camera {
 public:
  virtual ~Camera() = default;
  virtual void captureStill(const std::string& jpegPath) = 0;
  // A QuickTime movie (H.264, AAC).
  virtual void record(const std::string& moviePath) = 0;
  virtual void stopRecording() = 0;
  virtual bool isRecording() const = 0;
};

class Devices {
 public:
  virtual bool hasMicrophone() const = 0;
  virtual bool hasSpeaker() const = 0;
  virtual bool hasCamera() const = 0;
  // Int16 at this rate and channel count where the microphone takes it, else its own format;
  // nothing (with `error`) when there is no microphone or it offers no usable format.
  virtual std::unique_ptr<Microphone> openMicrophone(int sampleRate, int channels, std::string* error) const = 0;
  // The format the speaker plays: `wanted` where it takes it, else 16-bit samples at its own
  // rate and channels; nothing when there is no speaker or it takes neither.
  virtual std::optional<PcmFormat> speakerFormat(const PcmFormat& wanted) const = 0;
  // Plays `pcm`, which is in a format speakerFormat gave.
  virtual std::unique_ptr<Speaker> openSpeaker(const PcmFormat& format, std::string pcm) const = 0;
  // A player of a local file or an http(s) address (streamed), paused at its start.
  virtual std::unique_ptr<Player> openPlayer(const std::string& content, PlayerEvents events) const = 0;
  // The default camera, started.
  virtual std::unique_ptr<Camera> openCamera(CameraEvents events) const = 0;

 protected:
  ~Devices() = default;  // the module's own, for the process
};

// The platform's side (multimedia.cpp).
// The module's table, opened on the first call; null (with `error`) when it cannot be.
const Devices* devices(std::string* error = nullptr);
// The picture as an image of `scale` pixels per point; fitted into `fit` pixels, keeping its
// proportions, when that is given.
Image imageOf(const Picture& picture, double scale, std::optional<Size> fit = std::nullopt);

}  // namespace platform::media::multimedia

// The module's entry point.
extern "C" const platform::media::multimedia::Devices* fieldstaff_multimedia_devices();
