// Qt Multimedia's side of the devices, built as the module "fieldstaff_multimedia" (see
// multimedia_module.h): nothing here runs, and none of its libraries is loaded, before the
// first microphone, speaker, movie or camera is asked for.
#include "platform/media/multimedia_module.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QCamera>
#include <QImage>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMediaRecorder>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/foundation/module.h"

namespace platform::media::multimedia {
namespace {

// Float is reported as 32 bits with isFloat set; any other sample format, or a rate or channel
// count that is not positive, gives nothing.
std::optional<PcmFormat> pcmFormatOf(const QAudioFormat& f) {
  PcmFormat p;
  p.sampleRate = f.sampleRate();
  p.channels = f.channelCount();
  switch (f.sampleFormat()) {
    case QAudioFormat::UInt8: p.bitsPerSample = 8; break;
    case QAudioFormat::Int16: p.bitsPerSample = 16; break;
    case QAudioFormat::Int32: p.bitsPerSample = 32; break;
    case QAudioFormat::Float: p.bitsPerSample = 32; p.isFloat = true; break;
    default: return std::nullopt;
  }
  if (p.sampleRate <= 0 || p.channels <= 0) return std::nullopt;
  return p;
}

// The reverse mapping: float only at 32 bits, integers at 8 (unsigned), 16 or 32 bits; anything
// else, such as 24-bit integers or 64-bit float, gives nothing. Rate and channels are passed on
// unchecked.
std::optional<QAudioFormat> qtFormatOf(const PcmFormat& p) {
  QAudioFormat f;
  f.setSampleRate(p.sampleRate);
  f.setChannelCount(p.channels);
  if (p.isFloat && p.bitsPerSample == 32) f.setSampleFormat(QAudioFormat::Float);
  else if (p.isFloat) return std::nullopt;
  else if (p.bitsPerSample == 8) f.setSampleFormat(QAudioFormat::UInt8);
  else if (p.bitsPerSample == 16) f.setSampleFormat(QAudioFormat::Int16);
  else if (p.bitsPerSample == 32) f.setSampleFormat(QAudioFormat::Int32);
  else return std::nullopt;
  return f;
}

Picture pictureOf(const QVideoFrame& frame) {
  // Premultiplied ARGB32 is the layout Picture promises; the QImage sits in a shared_ptr so that
  // owner keeps bits valid after this returns.
  auto image = std::make_shared<QImage>(frame.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
  // A frame that cannot be converted gives a Picture with null bits, which forwardPictures drops.
  if (image->isNull()) return {};
  Picture p;
  p.width = image->width();
  p.height = image->height();
  p.bytesPerLine = static_cast<int>(image->bytesPerLine());
  p.bits = image->constBits();
  p.owner = std::move(image);
  return p;
}

// Frames may arrive on the back end's thread: the queued connection brings them to the
// main thread, where the view tree lives.
void forwardPictures(QVideoSink& sink, std::function<void(Picture)> to) {
  // Without a callback no connection is made, so frames go nowhere.
  if (!to) return;
  QObject::connect(
      &sink, &QVideoSink::videoFrameChanged, &sink,
      [to = std::move(to)](const QVideoFrame& frame) {
        if (Picture p = pictureOf(frame); p.bits) to(std::move(p));
      },
      Qt::QueuedConnection);
}

// An http(s) address is streamed as it stands; anything else is a local file.
QUrl sourceUrl(const std::string& content) {
  const QString text = QString::fromStdString(content);
  if (text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
      text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
    return QUrl(text, QUrl::StrictMode);
  return QUrl::fromLocalFile(text);
}

class QtMicrophone final : public Microphone {
 public:
  // Keeps the device and format openMicrophone chose; the QAudioSource is made on the first start,
  // owned as a raw pointer and deleted in the destructor.
  QtMicrophone(const QAudioDevice& device, const QAudioFormat& format, const PcmFormat& pcm)
      : device_(device), format_(format), pcm_(pcm) {}
  ~QtMicrophone() override {
    if (source_) {
      // Disconnecting before stop keeps the stop's state change from running the failure handler,
      // which uses this, during destruction.
      QObject::disconnect(source_, nullptr, nullptr, nullptr);
      source_->stop();
    }
    delete source_;
  }

  PcmFormat format() const override { return pcm_; }

  bool start(std::function<void(std::string_view)> onBytes, std::function<void()> onFailure) override {
    // A later start only resumes the existing source: the callbacks passed to it are not used and
    // the first ones stay connected.
    if (source_) {
      source_->resume();
      return true;
    }
    source_ = new QAudioSource(device_, format_);
    QIODevice* io = source_->start();
    if (!io || source_->error() != QAudio::NoError) return false;
    // Each readyRead hands over everything buffered so far; the string_view points into a local
    // QByteArray and is valid only during the onBytes call.
    QObject::connect(io, &QIODevice::readyRead, source_, [io, onBytes] {
      const QByteArray bytes = io->readAll();
      if (!bytes.isEmpty()) onBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    });
    // Only a stop that carries an error counts as failure; suspending or a plain stop does not.
    QObject::connect(source_, &QAudioSource::stateChanged, source_, [this, onFailure](QAudio::State state) {
      if (state == QAudio::StoppedState && source_->error() != QAudio::NoError) onFailure();
    });
    return true;
  }

  void suspend() override {
    if (source_) source_->suspend();
  }

 private:
  QAudioDevice device_;
  QAudioFormat format_;
  PcmFormat pcm_;
  QAudioSource* source_ = nullptr;
};

// Keeps the whole sound as bytes; each start builds a QBuffer over them and a QAudioSink reading
// from it, both raw pointers rebuilt on every start.
class QtSpeaker final : public Speaker {
 public:
  QtSpeaker(const QAudioDevice& device, const QAudioFormat& format, QByteArray bytes)
      : device_(device), format_(format), bytes_(std::move(bytes)) {}
  ~QtSpeaker() override { stop(); }

  bool start(std::size_t offset, std::function<void()> onEnded, std::function<void()> onFailure) override {
    // Stopping first lets start be called again: the old sink and buffer go before new ones are
    // made.
    stop();
    buffer_ = new QBuffer(&bytes_);
    buffer_->open(QIODevice::ReadOnly);
    // The offset counts bytes, not samples: 16-bit stereo at 44100 Hz is 176400 bytes a second, so
    // an offset of 88200 starts half a second in.
    buffer_->seek(static_cast<qint64>(offset));
    sink_ = new QAudioSink(device_, format_);
    // A volume set while stopped is applied to each new sink.
    sink_->setVolume(volume_);
    QObject::connect(sink_, &QAudioSink::stateChanged, sink_, [this, onEnded, onFailure](QAudio::State state) {
      // The sink goes idle when it has nothing to read; only with the buffer at its end does that
      // count as the end of the sound.
      if (state == QAudio::IdleState && buffer_->atEnd()) onEnded();
      else if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) onFailure();
    });
    sink_->start(buffer_);
    // On a start error everything is torn down and false returned, after which atEnd reports true.
    if (sink_->error() != QAudio::NoError) {
      stop();
      return false;
    }
    return true;
  }

  void stop() override {
    if (sink_) {
      // Qt reports the stop through stateChanged; nobody is listening any more.
      QObject::disconnect(sink_, nullptr, nullptr, nullptr);
      sink_->stop();
    }
    // The sink is deleted before the buffer it reads from.
    delete sink_;
    delete buffer_;
    sink_ = nullptr;
    buffer_ = nullptr;
  }

  // With no buffer, before the first start or after stop, the speaker counts as being at its end.
  bool atEnd() const override { return !buffer_ || buffer_->atEnd(); }
  // processedUSecs counts from the sink's own start, so a start from an offset begins again at 0.
  std::int64_t playedMicroseconds() const override { return sink_ ? sink_->processedUSecs() : 0; }

  void setVolume(float volume) override {
    volume_ = volume;
    if (sink_) sink_->setVolume(volume);
  }

 private:
  QAudioDevice device_;
  QAudioFormat format_;
  QByteArray bytes_;
  QAudioSink* sink_ = nullptr;
  QBuffer* buffer_ = nullptr;
  float volume_ = 1.0f;
};

// Joins a QMediaPlayer to a video sink and, where any audio output exists, a QAudioOutput; the
// source is set last, after every connection, and nothing plays before play().
class QtPlayer final : public Player {
 public:
  QtPlayer(const std::string& content, PlayerEvents events) : events_(std::move(events)) {
    // With no audio output at all the player gets none and shows pictures only.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
      audio_ = std::make_unique<QAudioOutput>();
      player_.setAudioOutput(audio_.get());
    }
    player_.setVideoSink(&sink_);
    forwardPictures(sink_, events_.picture);
    QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_, [this](QMediaPlayer::MediaStatus s) {
      if (s == QMediaPlayer::EndOfMedia && events_.ended) events_.ended();
    });
    QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_, [this](QMediaPlayer::Error, const QString& text) {
      if (events_.failed) events_.failed(text.toStdString());
    });
    player_.setSource(sourceUrl(content));
  }
  ~QtPlayer() override {
    // Disconnecting before stop keeps the stop's status and error signals from reaching the events
    // during destruction.
    QObject::disconnect(&sink_, nullptr, nullptr, nullptr);
    QObject::disconnect(&player_, nullptr, nullptr, nullptr);
    player_.stop();
  }

  void play() override { player_.play(); }
  void stop() override { player_.stop(); }
  bool isPlaying() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }

 private:
  PlayerEvents events_;
  QMediaPlayer player_;
  QVideoSink sink_;
  std::unique_ptr<QAudioOutput> audio_;
};

class QtCamera final : public Camera {
 public:
  // Joins camera, still capture, recorder and video sink in one capture session, then starts the
  // camera at once, so the viewfinder runs from construction.
  explicit QtCamera(CameraEvents events) : events_(std::move(events)) {
    session_.setCamera(&camera_);
    session_.setImageCapture(&still_);
    session_.setRecorder(&recorder_);
    session_.setVideoSink(&sink_);
    forwardPictures(sink_, events_.picture);
    // Qt may deliver these on its own threads; queued, they reach the main thread.
    QObject::connect(
        &still_, &QImageCapture::imageSaved, &still_,
        [this](int, const QString& file) {
          if (events_.stillSaved) events_.stillSaved(file.toStdString());
        },
        Qt::QueuedConnection);
    QObject::connect(
        &recorder_, &QMediaRecorder::recorderStateChanged, &recorder_,
        [this](QMediaRecorder::RecorderState state) {
          // Only the move to the stopped state is reported, and only when a handler was given.
          if (state != QMediaRecorder::StoppedState || !events_.recordingStopped) return;
          const QUrl where = recorder_.actualLocation();
          // A recording stored anywhere other than a local file reports an empty path.
          events_.recordingStopped(where.isLocalFile() ? where.toLocalFile().toStdString() : std::string());
        },
        Qt::QueuedConnection);
    camera_.start();
  }
  ~QtCamera() override {
    // Disconnecting before the camera stops keeps late signals from reaching events_ during
    // destruction.
    QObject::disconnect(&still_, nullptr, nullptr, nullptr);
    QObject::disconnect(&recorder_, nullptr, nullptr, nullptr);
    QObject::disconnect(&sink_, nullptr, nullptr, nullptr);
    camera_.stop();
  }

  void captureStill(const std::string& jpegPath) override { still_.captureToFile(QString::fromStdString(jpegPath)); }

  void record(const std::string& moviePath) override {
    // Each recording sets the container and both codecs again before writing to the given local
    // path.
    QMediaFormat format(QMediaFormat::QuickTime);
    format.setVideoCodec(QMediaFormat::VideoCodec::H264);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    recorder_.setMediaFormat(format);
    recorder_.setOutputLocation(QUrl::fromLocalFile(QString::fromStdString(moviePath)));
    recorder_.record();
  }
  void stopRecording() override { recorder_.stop(); }
  bool isRecording() const override { return recorder_.recorderState() == QMediaRecorder::RecordingState; }

 private:
  CameraEvents events_;
  QCamera camera_;
  QMediaCaptureSession session_;
  QImageCapture still_;
  QMediaRecorder recorder_;
  QVideoSink sink_;
};

// Each query asks QMediaDevices afresh, so a device plugged in or out shows at the next call.
class QtDevices final : public Devices {
 public:
  bool hasMicrophone() const override { return !QMediaDevices::defaultAudioInput().isNull(); }
  bool hasSpeaker() const override { return !QMediaDevices::defaultAudioOutput().isNull(); }
  bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }

  std::unique_ptr<Microphone> openMicrophone(int sampleRate, int channels, std::string* error) const override {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
      if (error) *error = "no microphone";
      return nullptr;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    // When 16-bit samples at the asked rate and channels are not taken, the device's preferred
    // format is used whole, rate and channels included; pcmFormatOf then reports what the bytes
    // will really be.
    if (!device.isFormatSupported(format)) format = device.preferredFormat();
    const auto pcm = pcmFormatOf(format);
    if (!pcm) {
      if (error) *error = "the microphone offers no usable sample format";
      return nullptr;
    }
    return std::make_unique<QtMicrophone>(device, format, *pcm);
  }

  std::optional<PcmFormat> speakerFormat(const PcmFormat& wanted) const override {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return std::nullopt;
    // The wanted format is returned as asked when Qt can express it and the device takes it.
    if (auto format = qtFormatOf(wanted); format && device.isFormatSupported(*format)) return wanted;
    QAudioFormat format = device.preferredFormat();
    // Otherwise the device's own rate and channels with 16-bit samples; if even that is refused
    // there is no format.
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return std::nullopt;
    return pcmFormatOf(format);
  }

  std::unique_ptr<Speaker> openSpeaker(const PcmFormat& format, std::string pcm) const override {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    const auto qtFormat = qtFormatOf(format);
    // A missing speaker or a format Qt cannot express gives no speaker; whether the device takes
    // the format rests on the caller having got it from speakerFormat.
    if (device.isNull() || !qtFormat) return nullptr;
    // The PCM bytes are copied into a QByteArray the speaker keeps for all of its starts.
    return std::make_unique<QtSpeaker>(device, *qtFormat, QByteArray(pcm.data(), static_cast<qsizetype>(pcm.size())));
  }

  std::unique_ptr<Player> openPlayer(const std::string& content, PlayerEvents events) const override {
    return std::make_unique<QtPlayer>(content, std::move(events));
  }

  std::unique_ptr<Camera> openCamera(CameraEvents events) const override {
    return std::make_unique<QtCamera>(std::move(events));
  }
};

}  // namespace
}  // namespace platform::media::multimedia

FIELDSTAFF_MODULE_ENTRY const platform::media::multimedia::Devices* fieldstaff_multimedia_devices() {
  // A function-local static, built on the first call and shared by every caller for the life of
  // the process; Devices' protected destructor keeps callers from deleting it through the returned
  // pointer.
  static const platform::media::multimedia::QtDevices devices;
  return &devices;
}
